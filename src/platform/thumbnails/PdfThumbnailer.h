#pragma once

#include "platform/thumbnails/ThumbnailSource.h"
#include "platform/thumbnails/ThumbnailTypes.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace platform {

// The first page of a PDF drawn with poppler at the resolution that makes it
// fit `box`: never drawn larger and then shrunk. A document that needs a
// password gives Locked; one poppler cannot read gives Corrupt. Drawing
// stops after pdfRenderTimeLimitMs() (TimedOut), so a page built to be slow
// costs its own picture only.
QImage renderPdfFirstPage(const ThumbnailSource& file, QSize box, ThumbnailError* why);

constexpr int kPdfRenderTimeLimitMs = 5000;

// The drawing time limit, for every thread; tests shorten it. Zero or less
// restores the default.
void setPdfRenderTimeLimitMs(int ms);
int pdfRenderTimeLimitMs();

}  // namespace platform
