#pragma once

#include <QStringList>

// The file-operation and change-watching commands of vantrel-shell, over
// TZavFileOperation (dialogs off) and TZavShellChangeNotifier.
namespace cli {

// cp SRC... DEST
int copyCommand(const QStringList& arguments);
// mv SRC... DEST
int moveCommand(const QStringList& arguments);
// rm [--trash] PATH...
int removeCommand(const QStringList& arguments);
// watch PATH
int watchCommand(const QStringList& arguments);

}  // namespace cli
