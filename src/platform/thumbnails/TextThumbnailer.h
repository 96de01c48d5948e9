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
// kTextHeadBytes) as a reader sees them: UTF-8 or UTF-16 with a byte-order
// mark, UTF-8 when the bytes are valid UTF-8 (a character cut at the end of
// the read is dropped), otherwise Windows-1252 (Latin-1 when Qt has no such
// codec), so a file in the old single-byte encodings shows its letters, not
// replacement marks. Tabs become spaces, other control characters a space.
// At most `maxLines` lines of at most `maxColumns` characters.
QStringList textThumbnailLines(const QByteArray& head, int maxLines, int maxColumns);

// A page-like picture of the first lines, fitting `box` (portrait, 3:4).
// Needs a QGuiApplication for its fonts: without one there is none.
QImage renderTextThumbnail(const QByteArray& head, QSize box, ThumbnailError* why);

}  // namespace platform
