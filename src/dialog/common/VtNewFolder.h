#pragma once

// Making a new folder for the dialog's tree and list: the first free name
// of "New Folder", "New Folder (2)" ... "New Folder (50)", "fldr", "fldr2"
// ... "fldr50". User-interface thread (the warning is shown there).

#include <QString>

namespace dialog {

// Creates the folder in `parentPath`; its name in `name`. On failure shows
// "Unable to create the folder 'NAME'\n\nREASON" in the error box and
// answers false (when every name is taken, NAME is "New Folder").
bool CreateNewFolderIn(const QString& parentPath, QString& name);

}  // namespace dialog
