#pragma once

#include <QString>

namespace shell {

// Shortcuts are symbolic links on Linux. Safe on any thread.

// The object a symbolic link leads to, followed through every further link,
// as its canonical absolute path. Empty when `linkPath` is no link, when the
// chain ends nowhere (dangling) or loops.
QString ResolveShortcut(const QString& linkPath);
// ResolveShortcut, then FixProgramFilesPath on the result.
QString ResolveLinkTarget(const QString& linkPath);
// Leaves the path as it is: the 32-bit program folder it corrects does not
// exist on Linux (RunningUnderWow64 is false).
void FixProgramFilesPath(QString& path);
// There is no new-shortcut wizard on Linux. An empty folder raises
// framework::EPropertyError "pShortcutPath is empty"; otherwise nothing
// happens and the answer is false.
bool CreateShortcutWizard(const QString& folder);

}  // namespace shell
