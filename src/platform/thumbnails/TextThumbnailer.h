#pragma once

#include "platform/thumbnails/ThumbnailTypes.h"

#include <QByteArray>
#include <QImage>
#include <QMimeType>
#include <QSize>
#include <QStringList>

namespace platform {

// Types whose first lines make their picture: everything the MIME database
// counts as plain text (CSV, mail, sources, ...), but not RTF, whose first
// lines are markup nobody reads.
bool isTextType(const QMimeType& type);

// The first lines of `head` (the file's first bytes, at most
// kTextHeadBytes) as a reader sees them, decoded by platform::decodeText
// (UTF-8 or UTF-16 with a byte-order mark, UTF-8, else the locale's
// single-byte encoding or Windows-1252), so a file in the old single-byte
// encodings shows its letters, not replacement marks. Tabs become spaces, other control characters a space.
// At most `maxLines` lines of at most `maxColumns` characters.
QStringList textThumbnailLines(const QByteArray& head, int maxLines, int maxColumns);

// A page-like picture of the first lines, fitting `box` (portrait, 3:4).
// Needs a QGuiApplication for its fonts: without one there is none.
QImage renderTextThumbnail(const QByteArray& head, QSize box, ThumbnailError* why);

}  // namespace platform
