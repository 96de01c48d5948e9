#pragma once

#include "platform/namespace/ItemIdList.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

class QMimeData;

// The formats of drag and drop and the clipboard (docs/platform.md, "UI
// objects"). text/uri-list stands for CF_HDROP; a private type carries the
// "Shell IDList Array"; cut and copy also write what other Linux file
// managers read. Paths are raw bytes throughout: URIs are percent-encoded
// from the bytes, so a name that is no UTF-8 arrives unchanged.
namespace platform {

inline constexpr const char* kUriListMime = "text/uri-list";
inline constexpr const char* kShellIdListMime = "application/x-vantrel-shell-idlist";
inline constexpr const char* kGnomeCopiedFilesMime = "x-special/gnome-copied-files";
inline constexpr const char* kKdeCutSelectionMime = "application/x-kde-cutselection";

// "file://" and the percent-encoded raw path ('/' and unreserved characters
// stay as they are).
QByteArray fileUriOf(const QByteArray& rawPath);
// The raw local path of a file URI ("file:///path", "file:/path", or a host
// that is "localhost" or this machine's name); empty for anything else,
// and for a path with a NUL byte (raw or escaped).
QByteArray localPathOfUri(const QByteArray& uri);

// The Shell IDList Array: a 32-bit count n, n + 1 offsets (from the start),
// then the parent's absolute list and the n child lists. Little-endian.
QByteArray encodeShellIdListArray(const ItemIdList* parent, const std::vector<const ItemIdList*>& children);
// False for anything malformed (offsets out of range, lists that run past
// the end or are not terminated, no children).
bool decodeShellIdListArray(const QByteArray& data, IdListPtr& parent, std::vector<IdListPtr>& children);

// Writes every format for these objects. Objects without a path appear in
// the identifier lists only.
void writeTransferFormats(QMimeData& data, const QList<QByteArray>& paths, const ItemIdList* parent,
                          const std::vector<const ItemIdList*>& children, bool cut);

// Whether a name may be made inside a destination folder: not empty, not "."
// or "..", no '/' and no NUL. Other control characters are legal in Linux
// names and cannot lead out of the folder: such a local file is pasted
// under its own name.
bool isSafeChildName(const QByteArray& name);

// What a paste or drop brings: the local files named by the data (our
// identifier lists first, then text/uri-list, then the GNOME list), and
// whether they were cut. Names from other programs are untrusted: a path
// that is not absolute, has a "." or ".." component, or whose last
// component is no safe child name is refused and listed in `refused`;
// entries that name no file of this computer are listed there too, and
// again in `notLocal`, so that a refusal can give its true reason.
struct TransferredFiles {
    QList<QByteArray> paths;
    QList<QByteArray> refused;
    QList<QByteArray> notLocal;
    bool cut = false;
};
TransferredFiles readTransferredFiles(const QMimeData& data);

}  // namespace platform
