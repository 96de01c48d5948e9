#pragma once

#include <QString>

// What each of the 51 special-folder values stands for on Linux
// (docs/platform.md, "special folders"): a virtual folder of the namespace,
// a directory (XDG user directories and base directories), or nothing.
namespace platform {

struct SpecialFolderTarget {
    enum Kind { None, Desktop, Computer, Network, Trash, Home, Directory };
    Kind kind = None;
    QString path;  // for Directory: where it is (it need not exist)
};

// `value` 0..50; anything else has no target.
SpecialFolderTarget specialFolderTarget(int value);

}  // namespace platform
