#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Text for the terminal that keeps a name's identity: UTF-8, except that
// every byte of a name that is no valid UTF-8 (kept by the file-name codec
// as U+DC00 + byte) is written "\xNN", and so are control characters; a tab
// is "\t", a line break "\n" and a backslash "\\". Reading the escapes back
// gives the name's bytes exactly, and one object stays one line.
namespace cli {

// The most bytes writeEscaped writes for `text`.
inline qsizetype escapedRoom(QStringView text) { return text.size() * 4; }
// Writes the escaped text at `out` (room for escapedRoom bytes); returns the end.
char* writeEscaped(char* out, QStringView text);
void appendEscaped(QByteArray& out, const QString& text);
QByteArray escaped(const QString& text);

}  // namespace cli
