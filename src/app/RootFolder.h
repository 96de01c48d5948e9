#pragma once

#include <QString>

namespace app {

// Where the workspace root folder is looked for: beside the program file,
// then on the user's desktop.
struct RootFolderSearch {
    QString programDir;  // directory of the program file
    QString desktopDir;  // the user's desktop directory; empty when there is none

    // The running program's directory and the XDG desktop directory.
    static RootFolderSearch fromEnvironment();
};

inline constexpr const char* kRootFolderName = "VantrelFD";

// Sets rootFolder to the full path of the workspace root folder (no trailing
// separator): the "VantrelFD" folder beside the program if there is one, else
// the one in the desktop directory. Names are compared exactly (Linux names
// are case-sensitive). When neither exists, rootFolder keeps the last
// candidate tried (the record links still use it) and framework::Exception
// is raised with "Unable to locate VantrelFD folder on Desktop or in
// Application Path".
void LocateRootFolder(const RootFolderSearch& search, QString& rootFolder);

}  // namespace app
