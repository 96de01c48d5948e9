#pragma once

#include "platform/base/RefCounted.h"
#include "platform/namespace/ItemIdList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <vector>

class QMimeData;
class QWidget;

// The UI objects a folder hands out for some of its children (the shell's
// GetUIObjectOf): context menus, data objects, info tips, thumbnail
// extractors. A folder that offers any implements ShellUIObjectSource; the
// caller names what it wants by the interface id the components use, and
// gets the object back through the query-for-interface step.
namespace platform {

// Interface ids, kept equal to the Windows shell's so the rules read the same.
inline const QUuid IID_IDataObject{0x0000010E, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
inline const QUuid IID_IContextMenu{0x000214E4, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
inline const QUuid IID_IQueryInfo{0x00021500, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
inline const QUuid IID_IExtractImage{0xBB2E617C, 0x0920, 0x11D1, 0x9A, 0x0B, 0x00, 0xC0, 0x4F, 0xC2, 0xD6, 0xC1};

// An info tip of one object (IQueryInfo).
class QueryInfo : public virtual RefCounted {
public:
    // QITIPF_* flags: 0 default, 8 slow tips allowed. 0 on success.
    virtual int infoTip(std::uint32_t flags, QString& result) = 0;
};

// QueryContextMenu flags (CMF_*), values as the components pass them.
enum : std::uint32_t {
    CMF_NORMAL = 0x0000,
    CMF_DEFAULTONLY = 0x0001,  // only the default entry
    CMF_VERBSONLY = 0x0002,
    CMF_EXPLORE = 0x0004,
    CMF_NOVERBS = 0x0008,
    CMF_CANRENAME = 0x0010,    // the caller can rename: offer "rename"
    CMF_NODEFAULT = 0x0020,    // mark no entry as the default
    CMF_EXTENDEDVERBS = 0x0100,  // Shift was down: offer the extended verbs
};

// GetCommandString kinds (GCS_*); the A and W forms give the same text here.
enum : std::uint32_t {
    GCS_VERBA = 0x0000,
    GCS_HELPTEXTA = 0x0001,
    GCS_VALIDATEA = 0x0002,
    GCS_VERBW = 0x0004,
    GCS_HELPTEXTW = 0x0005,
    GCS_VALIDATEW = 0x0006,
};

// One entry a context menu contributes (QueryContextMenu fills a plain list;
// the caller turns it into its own menu). Separators have command id 0.
struct ContextMenuEntry {
    int commandId = 0;   // first + the verb's command offset
    QString verb;        // canonical verb name ("open", "delete", ...)
    QString caption;     // menu text
    QString helpText;    // status-bar hint
    bool enabled = true;
    bool isDefault = false;
    bool separator = false;
    // Non-empty: the entry sits in a submenu of that caption, which takes
    // the place of the first entry that names it.
    QString submenu;
};

// What a caller asks of InvokeCommand. The verb is named by its text
// (case-insensitive) or, when that is empty, by its command offset.
struct InvokeCommandInfo {
    QString verb;
    int commandOffset = -1;
    QWidget* owner = nullptr;   // window for any question shown
    QString directory;          // working folder (informational)
    std::uint32_t flags = CMF_EXPLORE | CMF_CANRENAME | CMF_EXTENDEDVERBS;  // verbs that may be invoked
};

// Some verbs are the caller's business: the menu does not act, it reports.
enum class ContextMenuRequest : std::uint8_t {
    None,            // the verb did its work (or failed)
    EnterFolder,     // "open" on folders: the caller browses into `paths`
    StartRename,     // "rename", or a "newfolder" to be named: in-place editing of paths[0]
    ShowProperties,  // "properties": the caller shows its own dialog for `paths`
};

struct ContextMenuOutcome {
    ContextMenuRequest request = ContextMenuRequest::None;
    QStringList paths;
};

// A menu of verbs for some objects of one folder (IContextMenu).
class ContextMenu : public virtual RefCounted {
public:
    // Inserts the entries at `position` of `menu` (clamped; -1 appends),
    // with command ids first + offset; offsets beyond last - first are left
    // out. `usedIds` receives the highest offset used + 1. 0 or an errno.
    virtual int queryContextMenu(std::vector<ContextMenuEntry>& menu, int position, int first, int last,
                                 std::uint32_t flags, int& usedIds) = 0;
    // Runs a verb. Work on files goes through the replaceable file-operation
    // runner, documents open through the replaceable launcher. 0, or an
    // errno (EINVAL: no such verb here; EPERM: the verb is disabled;
    // ECANCELED: the user stopped it).
    virtual int invokeCommand(const InvokeCommandInfo& info, ContextMenuOutcome* outcome) = 0;
    // GCS_VERB* gives the verb name, GCS_HELPTEXT* its help text, GCS_VALIDATE*
    // only says whether the offset exists. 0 or EINVAL.
    virtual int getCommandString(int commandOffset, std::uint32_t type, QString& result) = 0;
};

// The objects of a drag or a cut/copy (IDataObject).
class DataObject : public virtual RefCounted {
public:
    // The clipboard/drag formats (see ShellTransferFormats.h); `cut` marks
    // the data for a move. The caller owns the result.
    virtual std::unique_ptr<QMimeData> mimeData(bool cut) const = 0;
    // Raw absolute paths of the objects that have one, in order.
    virtual QList<QByteArray> filePaths() const = 0;
    // The parent's absolute list and the child lists ("Shell IDList Array").
    virtual const ItemIdList* parentIdList() const = 0;
    virtual std::vector<const ItemIdList*> childIdLists() const = 0;
};

// A folder's background menu (the shell view's SVGIO_BACKGROUND menu):
// "paste", "newfolder", "properties".
class ShellBackgroundMenuSource : public virtual RefCounted {
public:
    virtual int backgroundMenu(QWidget* owner, RefPtr<ContextMenu>& result) = 0;
};

class ShellUIObjectSource : public virtual RefCounted {
public:
    // The object `iid` for `children` (one-item lists of this folder, or
    // absolute lists when asked of the desktop); `owner` is the window for
    // any UI it shows (may be none). 0 and a result, or an errno value.
    virtual int uiObjectOf(QWidget* owner, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                           RefPtr<RefCounted>& result) = 0;
};

}  // namespace platform
