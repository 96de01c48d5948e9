#pragma once

#include "platform/base/RefCounted.h"
#include "platform/namespace/ItemIdList.h"
#include "platform/namespace/ShellFolder.h"
#include "platform/posix/MountTable.h"

#include <QByteArray>
#include <QList>

// The namespace tree (docs/platform.md, "namespace"):
//   Desktop (empty list)
//     Home, Computer, Network, Trash, then the desktop directory's entries
//   Computer -> volumes ("/" and the mounts a user sees) -> directories
//   Network  -> mounted network file systems -> directories
//   Trash    -> the entries of the home trash and the volumes' trash folders
// A path always parses to the same list: Computer, the volume whose mount
// point is its longest prefix, then one item per component. Other routes to
// the same object (Home, a desktop entry, Network) compare equal to it.
namespace platform {

// Raw file-system path of an absolute list; empty for objects that have
// none (Desktop, Computer, Network, Trash) and for foreign bytes.
QByteArray filePathOfIdList(const ItemIdList* absolute);

// Canonical absolute list of an absolute path ('.' and '..' are resolved by
// name, repeated slashes ignored). Each component must exist.
int parseAbsolutePath(const QByteArray& path, IdListPtr& result);
// The list parseAbsolutePath gives for a path that names a folder, made
// from the path alone: nothing is asked of the disk, every component is
// taken for a folder. For folders on slow volumes, whose server may not
// answer; a path that is no folder fails when the folder is listed.
int folderIdListFromPath(const QByteArray& path, IdListPtr& result);

// The volumes Computer lists: "/" first, then the mounts a user sees.
QList<Mount> computerVolumes();
// Mount point (raw) of the listed volume that holds an absolute path.
QByteArray volumeRootOf(const QByteArray& path);

// Parsing names of the virtual folders, as Linux file managers spell them.
inline constexpr const char* kComputerUri = "computer:///";
inline constexpr const char* kNetworkUri = "network:///";
inline constexpr const char* kTrashUri = "trash:///";

}  // namespace platform
