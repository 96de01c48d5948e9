#pragma once

#include <QString>

namespace shell {

// Text helpers shared by the shell browser, the work items and the controls.
// Safe on any thread.

// Natural order of names (platform::compareNatural): digit runs by value,
// otherwise case-insensitive; <0, 0 or >0.
int CompareNatural(const QString& a, const QString& b);
// Size text, "1.30 KB" style or in KB ("12,057 KB") with `inKB`. A negative
// size is not known and shows nothing: the text is empty.
QString FormatFileSize(bool inKB, qint64 size);
// The system's message for an errno value (strerror), blanks trimmed.
QString SysErrorText(int code);
// Why renaming `oldName` to `newName` failed with `error` (an errno value, as
// TShellBrowser::RenameError gives it), in words a user can act on: a name
// in use, empty, with "/", "." or "..", too long (in bytes, the limit the
// kernel counts), or else the system's reason. Ends with a full stop.
QString RenameFailureText(const QString& oldName, const QString& newName, int error);
// Expands environment variables written $NAME or ${NAME} (names of letters,
// digits and '_'); a variable that is not set, a lone '$' and an unclosed
// "${" stay as written. Then every "%DATE%" becomes today as yyyy-mm-dd,
// "%TIME%" the time as hh-mm-ss and "%MYDOCUMENTS%" the Documents folder;
// these three ignore case.
QString ExpandPathVariables(const QString& text);

}  // namespace shell
