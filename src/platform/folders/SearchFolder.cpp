/*
 * Presents the results of a recursive search as one flat folder: each item is a single-level list
 * carrying a found file's absolute path, flags, stat facts and context text, decoded again by
 * readFoundItem for every query. Enumeration runs the search walk to completion and collects
 * items. Details, sorting, icons and find data are answered from the stored facts without touching
 * the disk. Menus and data objects go to the desktop after each item is rebuilt as the real
 * absolute list of its file, so actions reach the file in its own folder.
 */
#include "platform/folders/SearchFolder.h"

#include "platform/filetypes/FileTypes.h"
#include "platform/folders/DesktopRoot.h"
#include "platform/namespace/DetailsColumns.h"
#include "platform/namespace/Namespace.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "platform/search/SearchWalk.h"
#include "platform/text/DateText.h"
#include "platform/text/TextServices.h"

#include <dirent.h>

namespace platform {

namespace {

// Id of the Context column, the one column here not shared with other tables; it must stay
// distinct from the other ids in searchColumns(), since columnOfId maps an id back to the first
// column that matches.
ColumnId contextColumnId() { return {QUuid(QStringLiteral("{5A6C1D3E-8B0F-4C2A-9E7D-3F1B2C4D5E6F}")), 2}; }

// Column table of the search view, built once; its order must match the Column enum in the header,
// because detailsOf and compareIds switch on that enum while columnHeader and columnOfId index
// this list.
const QList<ColumnDef>& searchColumns()
{
    const auto on = SHCOLSTATE_ONBYDEFAULT;
    static const QList<ColumnDef> columns = {
        {QStringLiteral("Name"), LVCFMT_LEFT, 30, SHCOLSTATE_TYPE_STR | on, {storageFormatId(), 10}},
        {QStringLiteral("In Folder"), LVCFMT_LEFT, 30, SHCOLSTATE_TYPE_STR | on, inFolderColumnId()},
        {QStringLiteral("Size"), LVCFMT_RIGHT, 10, SHCOLSTATE_TYPE_INT | on, sizeColumnId()},
        {QStringLiteral("Date modified"), LVCFMT_LEFT, 20, SHCOLSTATE_TYPE_DATE | on, {storageFormatId(), 14}},
        {QStringLiteral("Context"), LVCFMT_LEFT, 40, SHCOLSTATE_TYPE_STR | on, contextColumnId()},
    };
    return columns;
}

// Both helpers split the raw byte path and decode only the piece shown, so a file at /a/b/c shows
// name c and folder /a/b.
QString nameOf(const FoundFile& found) { return decodeFileName(posix::lastComponent(found.path)); }
QString folderOf(const FoundFile& found) { return decodeFileName(posix::parentPath(found.path)); }
// Whole milliseconds from the stat pair, with the nanoseconds truncated: 12 s and 345678901 ns
// give 12345. Two files within the same millisecond therefore compare equal on date and fall to
// the later tie-breaks.
qint64 msecsOf(const FileFacts& facts)
{
    return facts.modifiedSeconds * 1000 + facts.modifiedNanoseconds / 1000000;
}

}  // namespace

// The absolute list is built once from the spec and handed out by absoluteIdList; specOf applied
// to that list reads the spec back.
SearchFolder::SearchFolder(const SearchSpec& spec) : m_spec(spec), m_absolute(idListOf(spec)) {}

// Only a one-item list can be a search folder, since it is the Desktop's direct child; a longer
// list is rejected before its payload is read.
bool SearchFolder::specOf(const ItemIdList* absolute, SearchSpec& spec)
{
    return idListCount(absolute) == 1 && readSearchItem(absolute, spec);
}

IdListPtr SearchFolder::idListOf(const SearchSpec& spec) { return makeSearchItem(spec); }

// Resolves the parent folder's list from the path, makes one file item from the stored facts, and
// joins the two; null when either step fails. The link flag is tested first, so a link to a folder
// is typed as a link.
IdListPtr SearchFolder::realIdListOf(const FoundFile& found)
{
    IdListPtr parent;
    if (folderIdListFromPath(posix::parentPath(found.path), parent) != 0)
        return nullptr;
    const QByteArray name = posix::lastComponent(found.path);
    const std::uint8_t dtype = found.flags & fileflag::Link ? DT_LNK : (found.isFolder() ? DT_DIR : DT_REG);
    IdListPtr item = makeFileItem(name.constData(), int(name.size()), found.flags, dtype, &found.facts);
    if (!item)
        return nullptr;
    return IdListPtr(idListConcat(parent.get(), item.get()));
}

// Falls back to the scope's last path component when no scope name is set: scope /home/u/docs with
// words "  crane " gives "Search in docs: crane".
QString SearchFolder::displayName() const
{
    const QString scope =
        m_spec.scopeName.isEmpty() ? decodeFileName(posix::lastComponent(m_spec.scope)) : m_spec.scopeName;
    return QStringLiteral("Search in %1: %2").arg(scope, m_spec.words.trimmed());
}

// Names cannot be parsed back into found items; the result is cleared so a caller never keeps a
// stale list.
int SearchFolder::parseDisplayName(const QString&, IdListPtr& result)
{
    result.reset();
    return ENOTSUP;
}

// No child is entered through this folder; the result is cleared and ENOTDIR returned for any
// list.
int SearchFolder::bindToObject(const ItemIdList*, RefPtr<ShellFolder>& result)
{
    result.reset();
    return ENOTDIR;
}

// The stop flag is never raised, so walkSearch covers the whole scope before returning, and only
// then is items moved into the enumerator, which keeps the by-reference capture valid. Each hit is
// filtered by its own kind, so flags with neither SHCONTF_FOLDERS nor SHCONTF_NONFOLDERS give an
// empty list; hits whose item cannot be made are dropped.
int SearchFolder::enumObjects(std::uint32_t flags, RefPtr<IdListEnumerator>& result)
{
    std::vector<IdListPtr> items;
    const std::atomic<bool> never{false};
    SearchEvents events;
    events.found = [&](FoundFile& found) {
        if ((flags & (found.isFolder() ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS)) == 0)
            return;
        if (IdListPtr item = makeFoundItem(found))
            items.push_back(std::move(item));
    };
    walkSearch(m_spec, never, events);
    result = RefPtr<IdListEnumerator>(new ListEnumerator(std::move(items)));
    return 0;
}

// Only one-level lists whose payload decodes get attributes; anything else gets 0. Folders are
// marked as file-system ancestors and files as streams.
std::uint32_t SearchFolder::attributesOf(const ItemIdList* child, std::uint32_t mask)
{
    FoundFile found;
    if (idListCount(child) != 1 || !readFoundItem(child, found))
        return 0;
    (void)mask;  // every answer comes from the search's own stat
    // Not renamed here: a name is changed in the file's own folder.
    std::uint32_t attributes = SFGAO_FILESYSTEM | SFGAO_HASPROPSHEET | SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANDELETE
                               | SFGAO_CANLINK;
    if (found.isFolder())
        attributes |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
    else
        attributes |= SFGAO_STREAM;
    if (found.flags & fileflag::Link)
        attributes |= SFGAO_LINK;
    return attributes;
}

// An empty list names the folder itself through displayName.
int SearchFolder::displayNameOf(const ItemIdList* child, std::uint32_t flags, StrRet& result)
{
    if (idListCount(child) == 0) {
        result.text = displayName();
        return 0;
    }
    FoundFile found;
    if (!readFoundItem(child, found))
        return EINVAL;
    // The path parses back to the file; in the list it shows its name.
    result.text = (flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER) ? decodeFileName(found.path) : nameOf(found);
    return 0;
}

// Undecodable items sort after decodable ones, and two undecodable items compare equal. The name
// column, and any column number outside the enum, puts folders before files and then compares
// names.
int SearchFolder::compareIds(int column, const ItemIdList* a, const ItemIdList* b)
{
    FoundFile fa, fb;
    const bool ra = readFoundItem(a, fa), rb = readFoundItem(b, fb);
    if (!ra || !rb)
        return ra == rb ? 0 : (ra ? -1 : 1);
    if (fa.path == fb.path)
        return 0;
    int order = 0;
    switch (column) {
    case scInFolder: order = compareNatural(folderOf(fa), folderOf(fb)); break;
    case scSize: order = fa.facts.size < fb.facts.size ? -1 : (fa.facts.size > fb.facts.size ? 1 : 0); break;
    case scModified: {
        const qint64 ma = msecsOf(fa.facts), mb = msecsOf(fb.facts);
        order = ma < mb ? -1 : (ma > mb ? 1 : 0);
        break;
    }
    case scContext: order = compareNatural(fa.context, fb.context); break;
    default:
        if (fa.isFolder() != fb.isFolder())
            return fa.isFolder() ? -1 : 1;
        order = compareNatural(nameOf(fa), nameOf(fb));
        break;
    }
    // Equal keys fall back to the containing folder, then to the raw byte path: two a.txt files in
    // /x and /y are ordered by /x against /y, and only the same path gives 0.
    if (order == 0)
        order = compareNatural(folderOf(fa), folderOf(fb));
    if (order == 0)
        order = fa.path < fb.path ? -1 : 1;  // the exact tie-break: 0 only for the same file
    return order;
}

// columnHeader checks the column range and fills the header, so a column past the end fails before
// any item is read. A null child asks for the header alone, which is how columnCount counts
// columns.
int SearchFolder::detailsOf(const ItemIdList* child, int column, ShellDetails& result)
{
    if (const int error = columnHeader(searchColumns(), column, result))
        return error;
    if (!child)
        return 0;
    FoundFile found;
    if (!readFoundItem(child, found))
        return EINVAL;
    QString& text = result.text.text;
    switch (column) {
    case scName: text = nameOf(found); break;
    case scInFolder: text = folderOf(found); break;
    // Folders leave Size blank instead of showing a directory's stat size.
    case scSize: text = found.isFolder() ? QString() : formatKBSize(found.facts.size); break;
    case scModified: text = dateTextOfMSecs(msecsOf(found.facts)); break;
    case scContext: text = found.context; break;
    default: text.clear(); break;
    }
    return 0;
}

int SearchFolder::defaultColumnState(int column, std::uint32_t& state)
{
    return columnState(searchColumns(), column, state);
}

// Typed values for sorting; an id not found in searchColumns() gives -1 from columnOfId and so
// EINVAL, as does an undecodable item. Folder sizes come back as a null QVariant.
int SearchFolder::detailsEx(const ItemIdList* child, const ColumnId& id, QVariant& result)
{
    FoundFile found;
    if (!readFoundItem(child, found))
        return EINVAL;
    switch (columnOfId(searchColumns(), id)) {
    case scName: result = nameOf(found); return 0;
    case scInFolder: result = folderOf(found); return 0;
    case scSize: result = found.isFolder() ? QVariant() : QVariant(found.facts.size); return 0;
    case scModified: result = FindData::timeOf(msecsOf(found.facts)); return 0;
    case scContext: result = found.context; return 0;
    default: return EINVAL;
    }
}

int SearchFolder::mapColumnToId(int column, ColumnId& result) { return columnToId(searchColumns(), column, result); }

// Folders use the folder icon, open or closed; files are typed by their decoded name alone, so no
// file content is read.
QString SearchFolder::iconKeyOf(const ItemIdList* child, bool open)
{
    FoundFile found;
    if (!readFoundItem(child, found))
        return {};
    return found.isFolder() ? FileTypes::folderIconKey(open) : FileTypes::ofName(nameOf(found)).iconKey;
}

// Only links get an overlay; an undecodable item gets none.
QString SearchFolder::overlayKeyOf(const ItemIdList* child)
{
    FoundFile found;
    if (!readFoundItem(child, found) || !(found.flags & fileflag::Link))
        return {};
    return QStringLiteral("emblem-symbolic-link");
}

QString SearchFolder::typeNameOf(const ItemIdList* child)
{
    FoundFile found;
    if (!readFoundItem(child, found))
        return {};
    return found.isFolder() ? FileTypes::folder().typeName : FileTypes::ofName(nameOf(found)).typeName;
}

// Fills only what the search recorded: the modification time, with created and accessed set to
// kNoTime. Folders report size 0.
int SearchFolder::findDataOf(const ItemIdList* child, FindData& result)
{
    FoundFile found;
    if (!readFoundItem(child, found))
        return EINVAL;
    result.rawName = posix::lastComponent(found.path);
    result.name = decodeFileName(result.rawName);
    result.isFolder = found.isFolder();
    result.isLink = found.flags & fileflag::Link;
    result.size = result.isFolder ? 0 : found.facts.size;
    result.modifiedMSecs = msecsOf(found.facts);
    result.createdMSecs = FindData::kNoTime;
    result.accessedMSecs = FindData::kNoTime;
    result.mode = found.facts.mode;
    return 0;
}

int SearchFolder::uiObjectOf(QWidget* owner, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                             RefPtr<RefCounted>& result)
{
    // The files in their real folders: the desktop makes the objects of
    // absolute lists, so the menu, the data and the tip are a file's own.
    std::vector<IdListPtr> real;
    // lists holds raw pointers to the lists owned by real; moving an IdListPtr into real leaves
    // the pointed-to list in place, so every pointer stays valid through the desktop call until
    // real is destroyed at return.
    std::vector<const ItemIdList*> lists;
    for (const ItemIdList* child : children) {
        FoundFile found;
        // One bad child fails the whole request: EINVAL for a nested or undecodable item, ENOMEM
        // when its real list cannot be built.
        if (idListCount(child) != 1 || !readFoundItem(child, found))
            return EINVAL;
        IdListPtr list = realIdListOf(found);
        if (!list)
            return ENOMEM;
        lists.push_back(list.get());
        real.push_back(std::move(list));
    }
    // A fresh desktop folder resolves the absolute lists; without its UI-object interface the
    // request is unsupported.
    const RefPtr<ShellFolder2> desktop = createDesktopFolder(slowVolumeAnswers());
    const auto source = queryInterface<ShellUIObjectSource>(desktop);
    if (!source)
        return ENOTSUP;
    return source->uiObjectOf(owner, lists, iid, result);
}

}  // namespace platform
