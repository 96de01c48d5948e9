#pragma once

#include "platform/documents/BoundedZip.h"
#include "platform/thumbnails/ThumbnailSource.h"
#include "platform/thumbnails/ThumbnailTypes.h"

#include <QByteArray>
#include <QImage>
#include <QMimeType>
#include <QSize>

namespace platform {

// Office documents that are zips and may carry a picture of themselves:
// OpenDocument (Thumbnails/thumbnail.png) and Office Open XML
// (docProps/thumbnail.*, macro-enabled variants included).
bool isZippedOfficeType(const QMimeType& type);

// The picture an office document carries, read by the bounded zip reader
// and decoded by the image path's rules (QImageReader, pixel caps, fitted to `box`).
// Directories of more than kMaxZipEntries entries and pictures above
// kMaxEmbeddedPictureBytes are refused (TooLarge), the latter whatever
// their header claims: at most that many bytes are ever inflated. A
// document without a picture in a format Qt reads gives UnknownType.
QImage readZippedThumbnail(const ThumbnailSource& file, QSize box, ThumbnailError* why);

}  // namespace platform
