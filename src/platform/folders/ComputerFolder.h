#pragma once

#include "platform/folders/VirtualFolder.h"
#include "platform/namespace/ItemPayload.h"

// Computer (the volumes: "/" and the mounts a user sees) and Network (the
// mounted network file systems) list mounts; a mount binds to the directory
// at its mount point. They differ in which mounts they list and in the name
// they show: a volume's is its mount point's last component ("File System"
// for "/"), a network mount's is its remote name (the mount's source).
namespace platform {

class MountListFolder final : public VirtualFolder {
public:
    // kind: ItemKind::Volume (Computer) or ItemKind::NetworkMount (Network).
    explicit MountListFolder(ItemKind childKind);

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

private:
    ItemKind m_childKind;
    IdListPtr m_absolute;
};

}  // namespace platform
