#pragma once

#include "platform/ItemIdList.h"
#include "platform/RefCounted.h"

#include <QString>
#include <QUuid>

#include <vector>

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

class ShellUIObjectSource : public virtual RefCounted {
public:
    // The object `iid` for `children` (one-item lists of this folder, or
    // absolute lists when asked of the desktop); `owner` is the window for
    // any UI it shows (may be none). 0 and a result, or an errno value.
    virtual int uiObjectOf(QWidget* owner, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                           RefPtr<RefCounted>& result) = 0;
};

}  // namespace platform
