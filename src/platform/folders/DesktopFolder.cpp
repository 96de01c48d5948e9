/*
 * Implements DesktopFolder, the root of the namespace, whose own absolute list is empty. Every
 * list is sorted by the kind of its first item. File items go to m_desktopDir, a FileSystemFolder
 * over the desktop directory. Home, Computer, Network, Trash and Search items are answered here or
 * by the folder ownFolder builds for them. Deeper lists are resolved one level at a time: the
 * first item picks the folder, and idListNext hands the rest on. enumObjects chains the four own
 * items ahead of the directory's entries through DesktopEnumerator. compareIds first treats lists
 * that resolve to the same file path as equal, then orders them by rankOf.
 */
#include "platform/folders/DesktopFolder.h"

#include "platform/folders/ComputerFolder.h"
#include "platform/folders/SearchFolder.h"
#include "platform/folders/TrashFolder.h"
#include "platform/namespace/DetailsColumns.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/namespace/Namespace.h"
#include "platform/namespace/NamespaceRoots.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/text/TextServices.h"
#include "platform/uiobjects/UIObjectFactory.h"

#include <cstring>

namespace platform {

namespace {

// These are the four items enumObjects lists; Search is not among them.
bool isOwnItem(ItemKind kind)
{
    return kind == ItemKind::Home || kind == ItemKind::Computer || kind == ItemKind::Network
           || kind == ItemKind::Trash;
}

// Order of the Desktop's children: its own items, then the directory's.
int rankOf(ItemKind kind)
{
    // Search and any unlisted kind share rank 5, so they sort after the desktop directory's
    // entries.
    switch (kind) {
    case ItemKind::Home: return 0;
    case ItemKind::Computer: return 1;
    case ItemKind::Network: return 2;
    case ItemKind::Trash: return 3;
    case ItemKind::File: return 4;
    default: return 5;
    }
}

// Kinds other than the four own items get an empty name.
QString ownName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Home: return QStringLiteral("Home");
    case ItemKind::Computer: return QStringLiteral("Computer");
    case ItemKind::Network: return QStringLiteral("Network");
    case ItemKind::Trash: return QStringLiteral("Trash");
    default: return {};
    }
}

// Desktop enumeration: own items, then the desktop directory's entries.
class DesktopEnumerator final : public IdListEnumerator {
public:
    DesktopEnumerator(std::vector<IdListPtr> own, RefPtr<IdListEnumerator> rest)
        : m_own(std::move(own)), m_rest(std::move(rest)) {}
    // Each own item is moved out exactly once, then the directory's enumerator is drained. A null
    // rest ends the enumeration after the own items.
    IdListPtr next() override
    {
        if (m_next < m_own.size())
            return std::move(m_own[m_next++]);
        return m_rest ? m_rest->next() : nullptr;
    }

private:
    std::vector<IdListPtr> m_own;
    // Index of the next own item; slots before it have already been moved out.
    std::size_t m_next = 0;
    RefPtr<IdListEnumerator> m_rest;
};

// Builds a new folder for the first item's kind on every call, and nothing is cached. Returns null
// for File and unknown kinds, and for a Search item whose payload cannot be read.
RefPtr<ShellFolder> ownFolder(const ItemIdList* item)
{
    const ItemKind kind = itemKind(item);
    switch (kind) {
    case ItemKind::Search: {
        // Never listed among the Desktop's items: a view is sent there.
        SearchSpec spec;
        if (!readSearchItem(item, spec))
            return {};
        return RefPtr<ShellFolder>(new SearchFolder(spec));
    }
    case ItemKind::Home: {
        // Home's absolute list is its kind item, so its children's absolute lists begin with Home.
        IdListPtr absolute = makeKindItem(ItemKind::Home);
        return RefPtr<ShellFolder>(new FileSystemFolder(NamespaceRoots::current().home, std::move(absolute)));
    }
    case ItemKind::Computer: return RefPtr<ShellFolder>(new MountListFolder(ItemKind::Volume));
    case ItemKind::Network: return RefPtr<ShellFolder>(new MountListFolder(ItemKind::NetworkMount));
    case ItemKind::Trash: return RefPtr<ShellFolder>(new TrashFolder());
    default: return {};
    }
}

}  // namespace

// Both absolute lists are empty, so a desktop entry's list, relative to the root, is just its one
// file item.
DesktopFolder::DesktopFolder()
    : m_desktopDir(new FileSystemFolder(NamespaceRoots::current().desktopDir, IdListPtr(idListEmpty()))),
      m_absolute(idListEmpty())
{
}

int DesktopFolder::parseDisplayName(const QString& name, IdListPtr& result)
{
    result.reset();
    if (name.isEmpty())
        return EINVAL;
    // The fixed names are checked before the path test, so each one maps to its own kind item.
    if (name == QLatin1String(kComputerUri)) {
        result = makeKindItem(ItemKind::Computer);
        return 0;
    }
    if (name == QLatin1String(kNetworkUri)) {
        result = makeKindItem(ItemKind::Network);
        return 0;
    }
    if (name == QLatin1String(kTrashUri)) {
        result = makeKindItem(ItemKind::Trash);
        return 0;
    }
    // An absolute path is parsed from the root into a full absolute list.
    if (name.startsWith(QLatin1Char('/')))
        return parseAbsolutePath(encodeFileName(name), result);
    // A relative name is an entry of the desktop directory.
    return m_desktopDir->parseDisplayName(name, result);
}

int DesktopFolder::bindToObject(const ItemIdList* relative, RefPtr<ShellFolder>& result)
{
    result.reset();
    const ItemKind kind = itemKind(relative);
    // File items, including lists that go deeper below them, are bound entirely by the desktop
    // directory's folder.
    if (kind == ItemKind::File)
        return m_desktopDir->bindToObject(relative, result);
    RefPtr<ShellFolder> folder = ownFolder(relative);
    if (!folder)
        return idListCount(relative) == 0 ? EINVAL : EINVAL;
    // Folders created for own items inherit this folder's slow-volume answers.
    folder->setSlowVolumeAnswers(slowVolumeAnswers());
    if (const ItemIdList* rest = idListNext(relative))
        return folder->bindToObject(rest, result);
    result = folder;
    return 0;
}

int DesktopFolder::enumObjects(std::uint32_t flags, RefPtr<IdListEnumerator>& result)
{
    std::vector<IdListPtr> own;
    if (flags & SHCONTF_FOLDERS)
        for (ItemKind kind : {ItemKind::Home, ItemKind::Computer, ItemKind::Network, ItemKind::Trash})
            own.push_back(makeKindItem(kind));
    RefPtr<IdListEnumerator> rest;
    // The return value is ignored, so a failed enumeration leaves rest null and DesktopEnumerator
    // then ends after the own items.
    m_desktopDir->enumObjects(flags, rest);  // no desktop directory: just the own items
    result = RefPtr<IdListEnumerator>(new DesktopEnumerator(std::move(own), std::move(rest)));
    return 0;
}

std::uint32_t DesktopFolder::attributesOf(const ItemIdList* child, std::uint32_t mask)
{
    // Own items get fixed attributes by kind, without touching the disk.
    const ItemKind kind = itemKind(child);
    switch (kind) {
    case ItemKind::File:
        return m_desktopDir->attributesOf(child, mask);
    case ItemKind::Home:
        return SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_STORAGEANCESTOR | SFGAO_HASSUBFOLDER
               | SFGAO_DROPTARGET | SFGAO_HASPROPSHEET | SFGAO_CANLINK | SFGAO_CANCOPY;
    case ItemKind::Computer:
        return SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER | SFGAO_HASPROPSHEET | SFGAO_CANLINK;
    case ItemKind::Network:
        return SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_HASPROPSHEET | SFGAO_CANLINK;
    case ItemKind::Trash:
        return SFGAO_FOLDER | SFGAO_DROPTARGET | SFGAO_HASPROPSHEET | SFGAO_CANLINK;
    case ItemKind::Search:
        return SFGAO_FOLDER;
    default:
        return 0;
    }
}

int DesktopFolder::displayNameOf(const ItemIdList* child, std::uint32_t flags, StrRet& result)
{
    // The empty list is the desktop itself; its parsing name is the desktop directory's path.
    if (idListCount(child) == 0) {
        // The desktop itself.
        result.text = (flags & SHGDN_FORPARSING) ? decodeFileName(NamespaceRoots::current().desktopDir)
                                                 : QStringLiteral("Desktop");
        return 0;
    }
    if (idListCount(child) > 1) {
        // A deeper list: the folder that holds its last item names it.
        IdListPtr parent(idListCloneFirst(child, idListCount(child) - 1));
        RefPtr<ShellFolder> folder;
        if (const int error = bindToObject(parent.get(), folder))
            return error;
        return folder->displayNameOf(idListLast(child), flags, result);
    }
    const ItemKind kind = itemKind(child);
    if (kind == ItemKind::File)
        return m_desktopDir->displayNameOf(child, flags, result);
    if (kind == ItemKind::Search) {
        SearchSpec spec;
        if (!readSearchItem(child, spec))
            return EINVAL;
        result.text = SearchFolder(spec).displayName();
        return 0;
    }
    if (!isOwnItem(kind))
        return EINVAL;
    // A parsing name outside a folder gives Home's path, or the Computer, Network or Trash URI
    // that parseDisplayName maps back. Any other request gets the own item's display name.
    if ((flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER)) {
        switch (kind) {
        case ItemKind::Home: result.text = decodeFileName(NamespaceRoots::current().home); break;
        case ItemKind::Computer: result.text = QLatin1String(kComputerUri); break;
        case ItemKind::Network: result.text = QLatin1String(kNetworkUri); break;
        // The isOwnItem check above leaves only Trash for this branch.
        default: result.text = QLatin1String(kTrashUri); break;
        }
        return 0;
    }
    result.text = ownName(kind);
    return 0;
}

int DesktopFolder::setNameOf(const ItemIdList* child, const QString& name, std::uint32_t flags, IdListPtr* newItem)
{
    // Only desktop entries can be renamed; own items give EPERM.
    if (itemKind(child) == ItemKind::File)
        return m_desktopDir->setNameOf(child, name, flags, newItem);
    return EPERM;
}

int DesktopFolder::compareIds(int column, const ItemIdList* a, const ItemIdList* b)
{
    const int countA = idListCount(a);
    const int countB = idListCount(b);
    // The empty list, the desktop itself, sorts before every other list.
    if (countA == 0 || countB == 0)
        return countA == countB ? 0 : (countA == 0 ? -1 : 1);
    // The same file-system object reached through different routes (Home,
    // a desktop entry, Network, Computer) is the same object.
    const QByteArray pathA = filePathOfIdList(a);
    // Equality is decided by the bytes filePathOfIdList returns. An empty result is skipped, so
    // lists without a file path never match on it.
    if (!pathA.isEmpty() && pathA == filePathOfIdList(b))
        return 0;

    const ItemKind kindA = itemKind(a);
    const ItemKind kindB = itemKind(b);
    // For example, Home (rank 0) sorts before a desktop entry (rank 4).
    if (rankOf(kindA) != rankOf(kindB))
        return rankOf(kindA) < rankOf(kindB) ? -1 : 1;
    // Equal ranks mean both items are File here, so the desktop directory orders them.
    if (kindA == ItemKind::File)
        return m_desktopDir->compareIds(column, a, b);
    if (kindA == ItemKind::Search || kindB == ItemKind::Search) {
        // Searches are the same when they look for the same thing.
        if (kindA != kindB)
            return kindA == ItemKind::Search ? 1 : -1;
        // Two searches compare by the size of the whole list and then by its bytes, so they are
        // equal only when byte-identical.
        const std::size_t sizeA = idListSize(a), sizeB = idListSize(b);
        if (sizeA != sizeB)
            return sizeA < sizeB ? -1 : 1;
        return std::memcmp(a, b, sizeA);
    }
    // Two items of unknown kinds compare equal.
    if (!isOwnItem(kindA))
        return 0;
    const ItemIdList* nextA = idListNext(a);
    const ItemIdList* nextB = idListNext(b);
    // Both lists start with the same own item. A bare item sorts before anything inside it.
    if (!nextA || !nextB)
        return nextA == nextB ? 0 : (nextA ? 1 : -1);
    // The own item's folder orders the deeper items.
    RefPtr<ShellFolder> folder = ownFolder(a);
    return folder->compareIds(column, nextA, nextB);
}

int DesktopFolder::detailsOf(const ItemIdList* child, int column, ShellDetails& result)
{
    // Desktop entries use the directory folder's full column set. Own items use the file columns'
    // headers, but only Name and Type get text.
    if (itemKind(child) == ItemKind::File)
        return m_desktopDir->detailsOf(child, column, result);
    if (const int error = columnHeader(fileColumns(), column, result))
        return error;
    if (!child)
        return 0;
    result.text.text.clear();
    if (column == fcName)
        return displayNameOf(child, SHGDN_INFOLDER, result.text);
    if (column == fcType)
        result.text.text = typeNameOf(child);
    return 0;
}

int DesktopFolder::defaultColumnState(int column, std::uint32_t& state)
{
    return columnState(fileColumns(), column, state);
}

int DesktopFolder::detailsEx(const ItemIdList* child, const ColumnId& id, QVariant& result)
{
    if (itemKind(child) == ItemKind::File)
        return m_desktopDir->detailsEx(child, id, result);
    const int column = columnOfId(fileColumns(), id);
    // Only Name and Type have values for own and search items; any other column gives EINVAL.
    if (column != fcName && column != fcType)
        return EINVAL;
    ShellDetails details;
    if (const int error = detailsOf(child, column, details))
        return error;
    result = details.text.text;
    return 0;
}

int DesktopFolder::mapColumnToId(int column, ColumnId& result)
{
    return columnToId(fileColumns(), column, result);
}

QString DesktopFolder::iconKeyOf(const ItemIdList* child, bool open)
{
    switch (itemKind(child)) {
    case ItemKind::File: return m_desktopDir->iconKeyOf(child, open);
    case ItemKind::Home: return QStringLiteral("user-home");
    case ItemKind::Computer: return QStringLiteral("computer");
    case ItemKind::Network: return QStringLiteral("network-workgroup");
    case ItemKind::Trash: return QStringLiteral("user-trash");
    default: return {};
    }
}

QString DesktopFolder::overlayKeyOf(const ItemIdList* child)
{
    return itemKind(child) == ItemKind::File ? m_desktopDir->overlayKeyOf(child) : QString();
}

QString DesktopFolder::typeNameOf(const ItemIdList* child)
{
    const ItemKind kind = itemKind(child);
    if (kind == ItemKind::File)
        return m_desktopDir->typeNameOf(child);
    if (kind == ItemKind::Home)
        return QStringLiteral("Folder");
    return isOwnItem(kind) ? QStringLiteral("System Folder") : QString();
}

int DesktopFolder::findDataOf(const ItemIdList* child, FindData& result)
{
    if (itemKind(child) == ItemKind::File)
        return m_desktopDir->findDataOf(child, result);
    return EINVAL;
}

int DesktopFolder::uiObjectOf(QWidget*, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                              RefPtr<RefCounted>& result)
{
    // Entries of the Trash keep the Trash's own menu and tips.
    bool allTrash = !children.empty();
    // The Trash path is taken only when every child is a two-item list starting with Trash, that
    // is, an entry inside the Trash. An empty selection goes to the file-system objects.
    for (const ItemIdList* child : children)
        allTrash = allTrash && itemKind(child) == ItemKind::Trash && idListCount(child) == 2;
    if (allTrash)
        return trashUIObjectOf(*this, children, iid, result);
    return fileSystemUIObjectOf(*this, children, iid, result);
}

int DesktopFolder::backgroundMenu(QWidget* owner, RefPtr<ContextMenu>& result)
{
    return m_desktopDir->backgroundMenu(owner, result);
}

void DesktopFolder::setSlowVolumeAnswers(SlowVolumeAnswers answers)
{
    // The base records the answers for the folders bound from own items; the desktop directory's
    // folder must get them too, because it is not rebuilt on binding.
    VirtualFolder::setSlowVolumeAnswers(answers);
    m_desktopDir->setSlowVolumeAnswers(answers);
}

RefPtr<ShellFolder2> createDesktopFolder(SlowVolumeAnswers answers)
{
    RefPtr<ShellFolder2> desktop(new DesktopFolder());
    // The answers are set right after construction, so the directory folder built in the
    // constructor gets them as well.
    desktop->setSlowVolumeAnswers(answers);
    return desktop;
}

}  // namespace platform
