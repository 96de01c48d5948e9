#pragma once

// The places bar of the file dialog: where a user keeps documents. On this
// system that is the home folder and the XDG user folders (desktop,
// documents, downloads), Computer, and the volumes of the mount table a
// user sees (removable media, network shares) - instead of a policy key of
// five places (docs/platform.md, "File dialog").
//
// User-interface thread (image indexes). Nothing here touches a volume:
// the user folders are local and looked at once; volumes come from the
// kernel's table and are never stat'ed, so a dead server cannot stall the
// dialog. A place that cannot be found is left out; nothing raises.

#include <QString>

#include <vector>

namespace platform {
class MountTable;
}

namespace dialog {

struct TVtPlaceData {
    // A special-folder number, or kNoSpecialFolder for a place given by path.
    int SpecialFolder = 0;
    QString Caption;
    // Empty for special-folder places.
    QString Path;
    // Index in the system image list.
    int ImageIndex = 0;
};

// The places in bar order, from the given mount table (tests) or the
// system's.
std::vector<TVtPlaceData> LoadPlaces();
std::vector<TVtPlaceData> LoadPlaces(const platform::MountTable& mounts);

}  // namespace dialog
