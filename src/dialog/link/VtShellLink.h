#pragma once

// Reading a shortcut for the dialog's controls. Shortcuts are symbolic
// links on Linux (docs/platform.md, "Dialog controls"): the target is the
// object the chain of links ends at; arguments, description, icon, working
// directory, show command and hot key have no counterpart in a link and stay
// empty or zero. Any thread. Failures answer an errno code; nothing raises.

#include "dialog/common/VtShellUtils.h"

#include <QString>

namespace dialog {

// Fields of TLinkData::ValidMask.
inline constexpr int kLinkAllFieldsRead = 63;

struct TLinkData {
    QString TargetPath;
    QString Arguments;
    QString Description;
    QString IconPath;
    int IconIndex = 0;
    QString WorkingDirectory;
    int ShowCommand = 0;
    int HotKey = 0;
    platform::FindData FindData;  // of the target
    int ValidMask = 0;
    platform::IdListPtr TargetIdList;  // when asked for
    // Resolving never shows a window on Linux: a dangling link simply fails.
    bool NoUserInterface = false;
};

// 0 on success. EINVAL when `path` is no symbolic link, ENOENT when the
// chain ends nowhere or loops. With `wantIdList` the target's absolute list
// is read as well; otherwise TargetIdList is none.
int ReadShellLink(const QString& path, TLinkData& data, bool wantIdList);

}  // namespace dialog
