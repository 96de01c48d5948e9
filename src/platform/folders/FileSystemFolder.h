#pragma once

#include "platform/namespace/ItemPayload.h"
#include "platform/namespace/ShellFolder.h"
#include "platform/uiobjects/FolderBackgroundMenu.h"
#include "platform/uiobjects/UIObjectFactory.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <mutex>
#include <sys/stat.h>

// A directory of the file system as a namespace folder. Its children are the
// directory entries, as file items (ItemPayload). Listing reads d_type and
// stats only entries whose type the file system does not report and
// symbolic links (to learn whether they lead to a folder); everything else
// is asked for when a caller wants it.
namespace platform {

class FileSystemFolder final : public ShellFolder2,
                               public ShellIconSource,
                               public ShellFileFacts,
                               public ShellUIObjectSource,
                               public ShellBackgroundMenuSource {
public:
    // `path`: the directory's raw path; `absolute`: its absolute list (the
    // empty list for the Desktop's view of the desktop directory).
    FileSystemFolder(QByteArray path, IdListPtr absolute);

    const QByteArray& path() const { return m_path; }

    int parseDisplayName(const QString& name, IdListPtr& result) override;
    int bindToObject(const ItemIdList* relative, RefPtr<ShellFolder>& result) override;
    int enumObjects(std::uint32_t flags, RefPtr<IdListEnumerator>& result) override;
    std::uint32_t attributesOf(const ItemIdList* child, std::uint32_t mask) override;
    int displayNameOf(const ItemIdList* child, std::uint32_t flags, StrRet& result) override;
    int setNameOf(const ItemIdList* child, const QString& name, std::uint32_t flags, IdListPtr* newItem) override;
    int compareIds(int column, const ItemIdList* a, const ItemIdList* b) override;
    const ItemIdList* absoluteIdList() const override { return m_absolute.get(); }

    int detailsOf(const ItemIdList* child, int column, ShellDetails& result) override;
    int defaultColumnState(int column, std::uint32_t& state) override;
    int detailsEx(const ItemIdList* child, const ColumnId& id, QVariant& result) override;
    int mapColumnToId(int column, ColumnId& result) override;
    int defaultColumn(int& sortColumn, int& displayColumn) override;

    QString iconKeyOf(const ItemIdList* child, bool open) override;
    QString overlayKeyOf(const ItemIdList* child) override;
    QString typeNameOf(const ItemIdList* child) override;

    int findDataOf(const ItemIdList* child, FindData& result) override;
    int detailsOfFacts(const ItemIdList* child, int column, const FindData& facts, ShellDetails& result) override;

    // Context menus, data objects and info tips of children (ShellUIObjects.h).
    int uiObjectOf(QWidget*, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                   RefPtr<RefCounted>& result) override
    {
        return fileSystemUIObjectOf(*this, children, iid, result);
    }
    int backgroundMenu(QWidget*, RefPtr<ContextMenu>& result) override
    {
        result = RefPtr<ContextMenu>(new FolderBackgroundMenu(m_path));
        return 0;
    }

    // Whether the directory at `path` has at least one subfolder.
    static bool hasSubfolder(const QByteArray& path);

    // A directory descriptor shared by an enumerator and the folder while
    // the enumeration lives; closed with its last holder.
    struct ListingDir;

private:
    int compareColumn(int column, const FileItemView& a, const FileItemView& b);
    bool parentWritable();
    // On a slow volume, a folder asked to answer from memory answers from
    // what the items already carry (their listing's facts) instead of
    // waiting on the server; the details of an item listed without facts
    // stay empty then.
    bool answersFromMemory();
    bool answersFromMemory(const FileItemView& child);
    int detailsFromFacts(const FileItemView& view, int column, QVariant& result);

    QByteArray m_path;
    IdListPtr m_absolute;
    // -1 unknown, 0/1: whether entries of this folder may be renamed/deleted.
    std::atomic<int> m_writable{-1};
    // -1 unknown, 0/1: whether the folder lies on a slow (network or FUSE) volume.
    std::atomic<int> m_slow{-1};
    // The directory being listed, while an enumerator of this folder lives:
    // find data of its entries is looked up relative to it (no path walk),
    // and so from the very directory the names were read from.
    std::mutex m_listingLock;
    std::weak_ptr<ListingDir> m_listing;
    std::shared_ptr<ListingDir> listingDir();
};

}  // namespace platform
