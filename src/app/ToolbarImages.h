#pragma once

#include "framework/ImageList.h"

#include <QImage>

class QObject;

namespace app {

// The window's two 16 x 16 toolbar pictures: image 0 is the glyph of every
// document panel's close button (a white cross, readable on its red
// button), image 1 a spare "add" glyph.
inline constexpr int kToolbarImageSize = 16;
QImage ToolbarGlyph(int index);

// The window's image list ToolbarImages, filled with the two glyphs.
framework::ImageList* CreateToolbarImages(QObject* owner);

// The document frame's 52 toolbar pictures. The indexes its buttons use
// come from the icon theme (FrameToolbarIconName; docs/platform.md lists
// them), drawn at the list's size for the screen's pixel ratio so they stay
// crisp; the other indexes are empty.
inline constexpr int kFrameToolbarImageCount = 52;
QString FrameToolbarIconName(int index);
framework::ImageList* CreateFrameToolbarImages(QObject* owner);

}  // namespace app
