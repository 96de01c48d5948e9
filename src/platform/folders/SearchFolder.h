#pragma once

#include "platform/folders/VirtualFolder.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/uiobjects/ShellUIObjects.h"

// A search folder: the Desktop's child that holds what a search of one
// folder and everything below it found (platform/search/SearchWalk.h). Its
// items name the files found by their absolute paths and carry the facts
// the search read, so that a view shows them without a stat; menus, data
// objects and tips of its items are those of the files in their real
// folders, so open, copy, drag, delete and Properties act on the files.
// Found folders are not entered here: whoever shows them goes to the real
// folder.
//
// Its enumeration walks the whole scope before it answers; a view lists it
// through the folder lister, which walks on a worker and hands out the
// files as they are found.
namespace platform {

class SearchFolder final : public VirtualFolder, public ShellFileFacts, public ShellUIObjectSource {
public:
    explicit SearchFolder(const SearchSpec& spec);

    // The search an absolute list of a search folder (the Desktop's one
    // child) stands for; false for any other list.
    static bool specOf(const ItemIdList* absolute, SearchSpec& spec);
    // The absolute list of a search folder.
    static IdListPtr idListOf(const SearchSpec& spec);
    // The real absolute list of a found file (Computer > volume > ...),
    // made without a look at the disk.
    static IdListPtr realIdListOf(const FoundFile& found);

    enum Column { scName, scInFolder, scSize, scModified, scContext };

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
    QString overlayKeyOf(const ItemIdList* child) override;
    QString typeNameOf(const ItemIdList* child) override;

    int findDataOf(const ItemIdList* child, FindData& result) override;

    int uiObjectOf(QWidget* owner, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                   RefPtr<RefCounted>& result) override;

    // "Search in Order 1234: crane".
    QString displayName() const;

private:
    SearchSpec m_spec;
    IdListPtr m_absolute;
};

}  // namespace platform
