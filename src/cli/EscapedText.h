#pragma once

#include <QByteArray>
#include <QString>

// Text for the terminal that keeps a name's identity: UTF-8, except that
// every byte of a name that is no valid UTF-8 (kept by the file-name codec
// as U+DC00 + byte) is written "\xNN", and so are control characters; a tab
// is "\t", a line break "\n" and a backslash "\\". Reading the escapes back
// gives the name's bytes exactly, and one object stays one line.
namespace cli {

void appendEscaped(QByteArray& out, const QString& text);
QByteArray escaped(const QString& text);

}  // namespace cli
