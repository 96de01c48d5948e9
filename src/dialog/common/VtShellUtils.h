#pragma once

// The identifier-list layer of the dialog's shell controls (tree, list,
// look-in combo). They talk to the namespace folders directly instead of
// going through TShellBrowser, so this is their shared vocabulary: copying,
// comparing, binding and naming lists, special folders by their dialog
// numbers, system icons, and a few text helpers. It is a thin face over
// what the engine already has (shell/IdList.h, shell/ShellFolders.h, the
// icon store, the mount table): nothing here keeps a second copy.
//
// Threads: the list and folder functions are safe on any thread for lists
// and folders of that thread; the image lists are user-interface thread
// only. Failures: answers are errno codes, none or empty text, as each
// function says; only GetAbsoluteDisplayName and FormatStrPos raise.
// Nothing is cut at 260 characters: paths and names are QStrings of any
// length (docs/platform.md, "Dialog controls").

#include "platform/base/RefCounted.h"
#include "platform/namespace/ShellFolder.h"
#include "shell/IdList.h"

#include <QString>
#include <QStringList>

#include <cstddef>

namespace framework {
class ImageList;
}
namespace platform {
class MountTable;
}

namespace dialog {

using PItemIDList = shell::PItemIDList;
using PCItemIDList = shell::PCItemIDList;
using ShellFolderPtr = platform::RefPtr<platform::ShellFolder>;

// The answer of CompareIdLists when the lists cannot be compared.
inline constexpr int kCompareFailed = 0x7FFFFFFF;
// The "no special folder" number.
inline constexpr int kNoSpecialFolder = 50;
// Special-folder numbers the controls name (the dialog family's numbering).
inline constexpr int kDesktopFolderNumber = 0;
inline constexpr int kComputerFolderNumber = 17;

// Size including the terminator; 0 for none.
std::size_t IdListSize(PCItemIDList list);
// A new copy; none gives the empty list. None only when memory runs out.
PItemIDList CopyIdList(PCItemIDList list);
// A new list of a's items then b's; either may be none.
PItemIDList ConcatIdLists(PCItemIDList a, PCItemIDList b);
// 0 when both are none or both empty; -1 when exactly one is none or empty;
// else the sign of the desktop folder's comparison; kCompareFailed when no
// comparison is possible. Equal means exactly 0. Never raises.
int CompareIdLists(PCItemIDList a, PCItemIDList b);
inline bool SameIdList(PCItemIDList a, PCItemIDList b) { return CompareIdLists(a, b) == 0; }

// The process's desktop folder (a private one before the engine starts).
platform::RefPtr<platform::ShellFolder2> DesktopShellFolder();
// The folder of an absolute list; the desktop for none and the empty list.
int BindToFolder(PCItemIDList list, ShellFolderPtr& folder);
// An absolute path parsed into a new list (result none on failure).
int PathToIdList(const QString& path, PItemIDList& list);
// File-system path of an absolute list; empty when it has none.
QString IdListToPath(PCItemIDList list);

// A new list of a special folder by its dialog number (only the low seven
// bits count); none when this system has no such folder.
PItemIDList SpecialFolderLocation(int number);
QString SpecialFolderLocationPath(int number);
// The first number 0..49 whose folder is the list; kNoSpecialFolder when none.
int SpecialFolderOfIdList(PCItemIDList list);

// Kinds of display name.
enum TVtNameKind { nkNormal = 0, nkInFolder = 1, nkForParsing = 2, nkForEditing = 3 };
std::uint32_t NameKindFlags(int kind);
// Name of a relative list in a folder (the desktop for none); empty on failure.
QString GetDisplayName(const ShellFolderPtr& folder, PCItemIDList relative, int kind);
// In-folder name of an absolute list's last item; raises
// framework::Exception when its parent cannot be bound.
QString GetAbsoluteDisplayName(PCItemIDList list);

// The shared system image lists: 0 small, 1 large. Indexes are the icon
// store's, the same in both.
framework::ImageList* GetSystemImageList(int size);
// Icon index of an absolute list or a path; 0 (the plain document) when
// the object cannot be found.
int GetSystemImageIndex(PCItemIDList list, bool open = false);
int GetSystemImageIndex(const QString& path, bool open = false);
// Overlay indexes of the system lists: shared items and links.
int SharedOverlayIndex();
int LinkOverlayIndex();

// Whether the volume mounted at `mountPoint` is a connected network mount:
// false for local volumes and for points where nothing is mounted.
bool IsNetworkDriveConnected(const QString& mountPoint);
bool IsNetworkDriveConnected(const QString& mountPoint, const platform::MountTable& table);

// "%1", "%2", ... replaced by the strings at those positions, in one pass
// (a substituted text is never scanned again); "%%" is a percent sign. An
// empty format gives empty text; more than 50 strings raise
// framework::Exception "FormatStrPos: Too many substitution strings".
QString FormatStrPos(const QString& format, const QStringList& strings);

// Asks the Computer folder to look at its volumes again, unless a
// DriveValidationPause is alive.
void ValidateDrives();
int ValidateDrivesCount();
class DriveValidationPause {
public:
    DriveValidationPause();
    ~DriveValidationPause();
    DriveValidationPause(const DriveValidationPause&) = delete;
    DriveValidationPause& operator=(const DriveValidationPause&) = delete;
};

// Text helpers: append `c` unless the text is empty or already ends with
// it; drop trailing characters with codes up to 32.
QString AppendCharIfMissing(const QString& text, QChar c);
QString TrimTrailingControls(const QString& text);

}  // namespace dialog
