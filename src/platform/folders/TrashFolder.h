#pragma once

#include "platform/folders/VirtualFolder.h"
#include "platform/uiobjects/ShellUIObjects.h"

// The Trash: every entry of every trash folder (platform/fileops/Trash.h), shown by its
// original name with its original location and deletion date. Entries are
// not entered: a trashed folder is restored first.
namespace platform {

class TrashFolder final : public VirtualFolder, public ShellUIObjectSource {
public:
    TrashFolder();

    int parseDisplayName(const QString& name, IdListPtr& result) override;
    int bindToObject(const ItemIdList* relative, RefPtr<ShellFolder>& result) override;
    int enumObjects(std::uint32_t flags, RefPtr<IdListEnumerator>& result) override;
    std::uint32_t attributesOf(const ItemIdList* child, std::uint32_t mask) override;
    int displayNameOf(const ItemIdList* child, std::uint32_t flags, StrRet& result) override;
    int compareIds(int column, const ItemIdList* a, const ItemIdList* b) override;
    const ItemIdList* absoluteIdList() const override { return m_absolute.get(); }

    int detailsOf(const ItemIdList* child, int column, ShellDetails& result) override;
    int defaultColumnState(int column, std::uint32_t& state) override;
    int detailsEx(const ItemIdList* child, const ColumnId& id, QVariant& result) override;
    int mapColumnToId(int column, ColumnId& result) override;

    QString iconKeyOf(const ItemIdList* child, bool open) override;
    QString typeNameOf(const ItemIdList* child) override;

    // Restore/delete menus, data objects and tips of entries (ShellUIObjects.h).
    int uiObjectOf(QWidget* owner, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                   RefPtr<RefCounted>& result) override;

private:
    IdListPtr m_absolute;
};

}  // namespace platform
