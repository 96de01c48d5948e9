#pragma once

// The rules by which the file dialog reads what the user typed in its name
// box: quoted multiple names, paths relative to the shown folder, the
// invalid-character test, and the pieces of a path. Linux path rules: "/"
// separates, "~" is the home folder, "." and ".." are the only special
// segments, and an empty segment ("a//b") is no segment at all
// (docs/platform.md, "File dialog").
//
// Pure functions on text: any thread, no disk access, nothing raises, no
// length limit.

#include <QString>
#include <QStringList>

namespace dialog {

// Splits the name box text into names: blanks between names are skipped, a
// double quote opens and closes a quoted name, an unquoted name runs to the
// next double quote. Trailing characters up to code 32 are dropped and empty
// names left out. `a b` is one name; `"a" "b"` and `a "b"` are two.
QStringList ParseQuotedNames(const QString& text);

// The full path a typed name stands for, seen from the folder `current`:
// absolute names and names from "~" stand alone, others are appended to
// `current`; ".." goes one folder up but never above "/". Empty for an
// empty name.
QString ResolvePath(const QString& current, const QString& name);

// Whether the typed text may name files: no NUL and no other control
// character (codes below 32 and 127).
bool IsValidFileNameText(const QString& text);

// The folder part of a path with its trailing "/" ("" when there is none;
// "/" for "/x") and the part after the last "/".
QString FolderPart(const QString& path);
QString NamePart(const QString& path);
// The extension of a path's last component with its dot (".txt"); empty
// without one. A leading dot marks a hidden name, not an extension.
QString ExtensionOf(const QString& path);
// Whether a name holds "*" or "?".
bool HasWildcard(const QString& name);

}  // namespace dialog
