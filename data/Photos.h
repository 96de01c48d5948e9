#pragma once

#include "JpegWriter.h"

// Deterministic "photos" drawn pixel by pixel: a building site under a sky,
// a parcel on a pallet, an office, a shop front and a reference board.
JpegPicture sitePhoto(int width, int height);
// Stored turned a quarter to the left with Exif Orientation 6, so that it
// looks upright only when the reader honours the orientation.
JpegPicture parcelPhotoTurned(int uprightWidth, int uprightHeight);
JpegPicture officePhoto(int width, int height);
JpegPicture shopFrontPhoto(int width, int height);
JpegPicture referencePhoto(int width, int height);
