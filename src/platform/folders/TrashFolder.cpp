/*
 * Shows trashed entries as a flat folder whose items each carry the full path of an entry inside a
 * trash folder's files directory. Enumeration reads those directories and adds the entries that
 * SlowVolumeTrash last read from slow volumes. Each later query goes back through entryPathOf,
 * then factsOf or infoOf, which take slow-volume entries from that cached read and all others from
 * the disk. Names, columns, icons and sorting are built on detailsEx and displayNameOf, which show
 * the original name and location recorded for the entry.
 */
#include "platform/folders/TrashFolder.h"

#include "platform/fileops/SlowVolumeTrash.h"
#include "platform/fileops/Trash.h"
#include "platform/filetypes/FileTypes.h"
#include "platform/namespace/DetailsColumns.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/posix/DirectoryReader.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/MountTable.h"
#include "platform/posix/PosixPath.h"
#include "platform/text/DateText.h"
#include "platform/text/TextServices.h"
#include "platform/uiobjects/UIObjectFactory.h"

#include <sys/stat.h>

namespace platform {

namespace {

// The entry path of a trash item, only when it really lies in a trash
// folder's "files" (items may come from elsewhere).
QByteArray entryPathOf(const ItemIdList* item)
{
    // An item of another kind, or one whose path lies outside every trash directory, yields an
    // empty path, which every caller below treats as an invalid child.
    const QByteArray path = readPathItem(item, ItemKind::TrashEntry);
    if (path.isEmpty() || trashDirOfEntry(path).isEmpty())
        return {};
    return path;
}

// An entry on a slow volume is never stated or read here: what is known of
// it comes from the background read of its volume (SlowVolumeTrash).
bool isSlowEntry(const QByteArray& path)
{
    // A path counts as slow when the mount table places it on a slow volume.
    return !MountTable::slowVolumeOf(decodeFileName(path)).isEmpty();
}

// The facts of an entry: for a slow one what its volume's read saw (false
// when it saw none), else from the disk.
struct EntryFacts {
    bool isFolder = false;
    // Stays -1 for folders and for entries of unknown size; detailsEx turns -1 into an empty cell.
    qint64 size = -1;
};

bool factsOf(const QByteArray& path, EntryFacts& facts)
{
    // Slow entries answer from the cached read only, false when that read has not seen the path;
    // the disk is not touched either way.
    if (isSlowEntry(path)) {
        SlowTrashEntry known;
        if (!SlowVolumeTrash::instance().find(path, known))
            return false;
        facts = {known.isFolder, known.size};
        return true;
    }
    struct stat st;
    if (posix::statPath(path, st, false) != 0)
        return false;
    facts.isFolder = S_ISDIR(st.st_mode);
    // Folders get -1 so no size is ever shown for them.
    facts.size = facts.isFolder ? -1 : qint64(st.st_size);
    return true;
}

TrashEntryInfo infoOf(const QByteArray& path)
{
    // Disk entries read their info directly; an unknown slow entry gets a default info, whose
    // empty original path makes the display name fall back to the entry's own name.
    if (!isSlowEntry(path))
        return readTrashInfo(path);
    SlowTrashEntry known;
    if (!SlowVolumeTrash::instance().find(path, known))
        return {};
    return known.info();
}

// False both for files and for entries whose facts are missing, so a vanished entry gets a file's
// icon and type.
bool isFolderEntry(const QByteArray& path)
{
    EntryFacts facts;
    return factsOf(path, facts) && facts.isFolder;
}

}  // namespace

TrashFolder::TrashFolder() : m_absolute(makeKindItem(ItemKind::Trash)) {}

// Accepts only a full entry path: its encoded form must lie inside a trash directory (EINVAL
// otherwise) and must still have facts (ENOENT otherwise).
int TrashFolder::parseDisplayName(const QString& name, IdListPtr& result)
{
    result.reset();
    const QByteArray raw = encodeFileName(name);
    if (trashDirOfEntry(raw).isEmpty())
        return EINVAL;
    EntryFacts facts;
    if (!factsOf(raw, facts))
        return ENOENT;
    result = makePathItem(ItemKind::TrashEntry, raw);
    return result ? 0 : ENOMEM;
}

// Trashed folders are not browsed in place.
int TrashFolder::bindToObject(const ItemIdList*, RefPtr<ShellFolder>& result)
{
    result.reset();
    return ENOTDIR;
}

// Entries are offered only to requests that include non-folders, trashed folders among them; a
// request for folders alone gets an empty list. Names are joined to the files directory as raw
// bytes, so nothing is decoded while listing.
int TrashFolder::enumObjects(std::uint32_t flags, RefPtr<IdListEnumerator>& result)
{
    std::vector<IdListPtr> items;
    if (flags & SHCONTF_NONFOLDERS) {
        for (const TrashFolderLocation& location : trashLocations()) {
            const QByteArray files = location.trashDir + "/files";
            DirectoryReader dir(files);
            while (const DirectoryEntry* entry = dir.next()) {
                if (IdListPtr item = makePathItem(ItemKind::TrashEntry, files + "/" + entry->nameBytes()))
                    items.push_back(std::move(item));
            }
        }
        // Slow volumes as last read; what their reads bring later reaches
        // the views as an update of the Trash.
        for (const SlowTrashEntry& entry : SlowVolumeTrash::instance().entries())
            if (IdListPtr item = makePathItem(ItemKind::TrashEntry, entry.entryPath))
                items.push_back(std::move(item));
    }
    result = RefPtr<IdListEnumerator>(new ListEnumerator(std::move(items)));
    return 0;
}

// Without SFGAO_VALIDATE every valid item gets the same fixed set and no facts are read; with it,
// an entry that is gone gets 0.
std::uint32_t TrashFolder::attributesOf(const ItemIdList* child, std::uint32_t mask)
{
    const QByteArray path = entryPathOf(child);
    if (path.isEmpty())
        return 0;
    if (mask & SFGAO_VALIDATE) {
        EntryFacts facts;
        if (!factsOf(path, facts))
            return 0;
    }
    return SFGAO_CANDELETE | SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_HASPROPSHEET;
}

int TrashFolder::displayNameOf(const ItemIdList* child, std::uint32_t flags, StrRet& result)
{
    const QByteArray path = entryPathOf(child);
    if (path.isEmpty())
        return EINVAL;
    // The parsing form is the entry path itself, which parseDisplayName accepts back.
    if ((flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER)) {
        result.text = decodeFileName(path);
        return 0;
    }
    // Otherwise the last component of the recorded original path is shown: original
    // /home/u/report.txt gives report.txt whatever the entry file is named in the trash.
    const TrashEntryInfo info = infoOf(path);
    if (!info.originalPath.isEmpty())
        result.text = decodeFileName(posix::lastComponent(encodeFileName(info.originalPath)));
    else
        result.text = decodeFileName(posix::lastComponent(path));
    return 0;
}

int TrashFolder::compareIds(int column, const ItemIdList* a, const ItemIdList* b)
{
    // Items without a valid entry path sort last. Each column is compared through detailsEx, and a
    // column outside the table falls back to the name column.
    const QByteArray pa = entryPathOf(a);
    const QByteArray pb = entryPathOf(b);
    if (pa.isEmpty() || pb.isEmpty())
        return pa.isEmpty() == pb.isEmpty() ? 0 : (pa.isEmpty() ? 1 : -1);
    if (pa == pb)
        return 0;
    int order = 0;
    QVariant va, vb;
    const ColumnId id = trashColumns().value(column, trashColumns()[tcName]).id;
    if (detailsEx(a, id, va) == 0 && detailsEx(b, id, vb) == 0) {
        // Dates and sizes compare as values, a null size (as for folders) reading as 0; all other
        // columns compare as text in natural order.
        if (column == tcDateDeleted)
            order = va.toDateTime() < vb.toDateTime() ? -1 : (vb.toDateTime() < va.toDateTime() ? 1 : 0);
        else if (column == tcSize)
            order = va.toLongLong() < vb.toLongLong() ? -1 : (va.toLongLong() > vb.toLongLong() ? 1 : 0);
        else
            order = compareNatural(va.toString(), vb.toString());
    }
    // If either value is missing or the values tie, the entry paths decide, so 0 comes only for
    // the same path.
    if (order == 0)
        order = pa < pb ? -1 : 1;
    return order;
}

int TrashFolder::detailsOf(const ItemIdList* child, int column, ShellDetails& result)
{
    if (const int error = columnHeader(trashColumns(), column, result))
        return error;
    if (!child)
        return 0;
    result.text.text.clear();
    QVariant value;
    // After columnHeader the column is known to be in range; a missing value leaves the cell empty
    // but still returns success with the header filled.
    if (detailsEx(child, trashColumns()[column].id, value) != 0)
        return 0;
    if (column == tcDateDeleted)
        result.text.text = dateText(value.toDateTime());
    else if (column == tcSize)
        result.text.text = value.isNull() ? QString() : formatKBSize(value.toLongLong());
    else
        result.text.text = value.toString();
    return 0;
}

int TrashFolder::defaultColumnState(int column, std::uint32_t& state)
{
    return columnState(trashColumns(), column, state);
}

int TrashFolder::detailsEx(const ItemIdList* child, const ColumnId& id, QVariant& result)
{
    // Every column value is derived anew from the entry path; an unknown id gives EINVAL.
    const QByteArray path = entryPathOf(child);
    if (path.isEmpty())
        return EINVAL;
    switch (columnOfId(trashColumns(), id)) {
    case tcName: {
        StrRet name;
        displayNameOf(child, SHGDN_INFOLDER, name);
        result = name.text;
        return 0;
    }
    case tcOriginalLocation: {
        const TrashEntryInfo info = infoOf(path);
        // The location is the parent of the original path, /home/u for /home/u/report.txt, and
        // empty when no info was recorded.
        result = info.originalPath.isEmpty()
                     ? QString()
                     : decodeFileName(posix::parentPath(encodeFileName(info.originalPath)));
        return 0;
    }
    case tcDateDeleted:
        result = infoOf(path).deletionDate;
        return 0;
    case tcSize: {
        EntryFacts facts;
        // An entry that is gone has no size and gives ENOENT.
        if (!factsOf(path, facts))
            return ENOENT;
        result = facts.isFolder || facts.size < 0 ? QVariant() : QVariant(facts.size);
        return 0;
    }
    case tcType:
        result = typeNameOf(child);
        return 0;
    default:
        return EINVAL;
    }
}

int TrashFolder::mapColumnToId(int column, ColumnId& result)
{
    return columnToId(trashColumns(), column, result);
}

// The open flag is ignored; files are typed by their original name, not by the entry's name.
QString TrashFolder::iconKeyOf(const ItemIdList* child, bool)
{
    const QByteArray path = entryPathOf(child);
    if (path.isEmpty())
        return {};
    if (isFolderEntry(path))
        return FileTypes::folderIconKey(false);
    StrRet name;
    displayNameOf(child, SHGDN_INFOLDER, name);
    return FileTypes::ofName(name.text).iconKey;
}

QString TrashFolder::typeNameOf(const ItemIdList* child)
{
    const QByteArray path = entryPathOf(child);
    if (path.isEmpty())
        return {};
    if (isFolderEntry(path))
        return FileTypes::folder().typeName;
    StrRet name;
    displayNameOf(child, SHGDN_INFOLDER, name);
    return FileTypes::ofName(name.text).typeName;
}

int TrashFolder::uiObjectOf(QWidget*, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                            RefPtr<RefCounted>& result)
{
    // Handled by the shared trash UI code, given this folder; the owner widget is not passed on.
    return trashUIObjectOf(*this, children, iid, result);
}

}  // namespace platform
