#pragma once

#include <QByteArray>
#include <QString>

// Bytes of unknown encoding as the text a reader sees, and markup as the
// words it shows. Pure functions; any thread.
namespace platform {

// UTF-8 or UTF-16 with a byte-order mark; UTF-8 when the bytes are valid
// UTF-8 (a character cut at the end of the bytes is dropped, as a bounded
// read cuts one); otherwise the locale's single-byte encoding, and where the
// locale's encoding is UTF-8 or ASCII, Windows-1252 (Latin-1 when Qt has no
// such codec), so a file in an old encoding shows its letters, never U+FFFD.
QString decodeText(const QByteArray& bytes);

// Whether the bytes are no text at all: a NUL byte among the first 8 KiB
// that is not part of UTF-16 with a byte-order mark.
bool looksBinary(const QByteArray& head);

// The words of an HTML text: tags dropped, the contents of script and style
// elements and of comments dropped, a line break for each block element,
// character references (&amp;, &#233;, &#xE9;, the common names) replaced.
QString htmlText(QStringView html);

}  // namespace platform
