#pragma once

#include "platform/folders/DesktopRoot.h"
#include "platform/folders/FileSystemFolder.h"
#include "platform/folders/VirtualFolder.h"
#include "platform/uiobjects/ShellUIObjects.h"

// The root of the namespace (the empty list). Its own items come first
// (Home, Computer, Network, Trash); the desktop directory's entries follow
// and are handled by a file-system folder over that directory whose
// absolute list is the empty one, so their lists are one file item each.
// Its comparison of absolute lists is the engine's test of identity.
namespace platform {

class DesktopFolder final : public VirtualFolder,
                            public ShellFileFacts,
                            public ShellUIObjectSource,
                            public ShellBackgroundMenuSource {
public:
    DesktopFolder();

    int parseDisplayName(const QString& name, IdListPtr& result) override;
    int bindToObject(const ItemIdList* relative, RefPtr<ShellFolder>& result) override;
    int enumObjects(std::uint32_t flags, RefPtr<IdListEnumerator>& result) override;
    std::uint32_t attributesOf(const ItemIdList* child, std::uint32_t mask) override;
    int displayNameOf(const ItemIdList* child, std::uint32_t flags, StrRet& result) override;
    int setNameOf(const ItemIdList* child, const QString& name, std::uint32_t flags, IdListPtr* newItem) override;
    int compareIds(int column, const ItemIdList* a, const ItemIdList* b) override;
    const ItemIdList* absoluteIdList() const override { return m_absolute.get(); }
    // The desktop directory's entries are answered the same way.
    void setSlowVolumeAnswers(SlowVolumeAnswers answers) override;

    int detailsOf(const ItemIdList* child, int column, ShellDetails& result) override;
    int defaultColumnState(int column, std::uint32_t& state) override;
    int detailsEx(const ItemIdList* child, const ColumnId& id, QVariant& result) override;
    int mapColumnToId(int column, ColumnId& result) override;

    QString iconKeyOf(const ItemIdList* child, bool open) override;
    QString overlayKeyOf(const ItemIdList* child) override;
    QString typeNameOf(const ItemIdList* child) override;

    int findDataOf(const ItemIdList* child, FindData& result) override;

    // UI objects of its children and of absolute lists (objects on several
    // volumes); the background menu is the desktop directory's.
    int uiObjectOf(QWidget* owner, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                   RefPtr<RefCounted>& result) override;
    int backgroundMenu(QWidget* owner, RefPtr<ContextMenu>& result) override;

private:
    RefPtr<FileSystemFolder> m_desktopDir;
    IdListPtr m_absolute;
};


}  // namespace platform
