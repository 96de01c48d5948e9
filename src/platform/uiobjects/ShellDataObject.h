#pragma once

#include "platform/uiobjects/ShellUIObjects.h"
#include "platform/uiobjects/UIObjectTargets.h"

// The data object of some objects of one folder, or of absolute lists from
// anywhere when the desktop makes it (then the parent is the empty list).
namespace platform {

class ShellDataObject final : public DataObject {
public:
    // `paths`: the raw paths of the children that have one, in order.
    ShellDataObject(IdListPtr parent, std::vector<IdListPtr> children, QList<QByteArray> paths);

    std::unique_ptr<QMimeData> mimeData(bool cut) const override;
    QList<QByteArray> filePaths() const override { return m_paths; }
    const ItemIdList* parentIdList() const override { return m_parent.get(); }
    std::vector<const ItemIdList*> childIdLists() const override;

private:
    IdListPtr m_parent;
    std::vector<IdListPtr> m_children;
    QList<QByteArray> m_paths;
};

// The data object of resolved targets: with their common parent when they
// share one, else from the desktop with absolute lists.
RefPtr<DataObject> dataObjectOf(const UIObjectTargets& targets);

}  // namespace platform
