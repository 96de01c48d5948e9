#pragma once

#include <QByteArray>
#include <QString>

// Linux file names are bytes and need not be UTF-8. QFile::decodeName turns
// invalid sequences into U+FFFD, which cannot be turned back, so a name that
// went through it would name a different (or no) file. These two functions
// round-trip every byte string: valid UTF-8 decodes as usual, every byte of
// an invalid sequence becomes the lone surrogate U+DC00 + byte (which valid
// UTF-8 can never produce), and encoding turns those back into the byte.
namespace platform {

QString decodeFileName(const char* bytes, qsizetype size);
inline QString decodeFileName(const QByteArray& bytes) { return decodeFileName(bytes.constData(), bytes.size()); }
// The same into `out`, reusing its memory: for loops that decode a name per
// listed object into one record.
void decodeFileNameInto(const char* bytes, qsizetype size, QString& out);
QByteArray encodeFileName(const QString& name);

}  // namespace platform
