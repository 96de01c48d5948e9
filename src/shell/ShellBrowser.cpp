/*
 * TShellBrowser binds one folder at a time (m_folder with its identifier list m_folderList) and
 * points at one current object within it (the relative m_objectList, plus an absolute list built
 * lazily). It keeps caches for the folder path, object path, find data, special folder and
 * subfolder state. Binding goes through SetFolderIDList or SetAbsoluteIDList, which bind through
 * the desktop folder and call installFolder; that drops the detail caches and the enumerator.
 * Changing the object goes through SetObjectIDList or adoptObjectIDList, which reset the object
 * caches. NextObject walks the folder's enumerator and makes each accepted item the current
 * object. Each list held in a member is the browser's own copy, freed when it is replaced or in
 * the destructor.
 */
#include "shell/ShellBrowser.h"

#include "platform/folders/DesktopFolder.h"
#include "platform/namespace/Namespace.h"
#include "platform/text/TextServices.h"
#include "shell/FolderLister.h"
#include "shell/PathHelpers.h"
#include "shell/ShellBrowserError.h"
#include "shell/ShellBrowserSupport_p.h"

#include <cerrno>

namespace shell {

using platform::IdListPtr;
using platform::RefPtr;

// Uses the shared DesktopFolder when one is set, and otherwise creates a fresh desktop.
RefPtr<platform::ShellFolder2> desktopFolder()
{
    return DesktopFolder ? DesktopFolder : platform::createDesktopFolder();
}

namespace {

// What every enumeration asks for: folders, other objects and hidden ones.
// Hiding is the controls' business.
constexpr std::uint32_t kEnumFlags = platform::SHCONTF_FOLDERS | platform::SHCONTF_NONFOLDERS
                                     | platform::SHCONTF_INCLUDEHIDDEN;

// Frees the held list when the scope ends, including when an exception is thrown. Code that hands
// the list over to a member first sets it to nullptr with std::exchange, so the guard no longer
// holds it.
struct ListGuard {
    PItemIDList list;
    ~ListGuard() { IDListFree(list); }
};

}  // namespace

TShellBrowser::TShellBrowser(QObject* owner) : QObject(owner)
{
    resetObjectCaches();
}

// The enumerator is released before the lists it was listing.
TShellBrowser::~TShellBrowser()
{
    m_enumerator.reset();
    IDListFree(m_objectList);
    IDListFree(m_folderList);
    IDListFree(m_objectAbsoluteList);
}

// ---- Binding ---------------------------------------------------------------

QString TShellBrowser::Folder()
{
    // The path is built once per binding; every change of m_folderList clears m_folderPathValid. A
    // path that is not empty always ends with '/'.
    if (!m_folderPathValid) {
        QString path = PathFromIDList(m_folderList);
        // A folder reached through a link on the desktop (two items) is
        // shown by the path it leads to.
        if (IDListCount(m_folderList) == 2 && !path.isEmpty()) {
            const QString target = ResolveLinkTarget(path);
            if (!target.isEmpty())
                path = target;
        }
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        m_folderPath = path;
        m_folderPathValid = true;
    }
    return m_folderPath;
}

void TShellBrowser::SetFolder(const QString& path)
{
    // Exact comparison: on Linux /data/A and /data/a are different folders.
    if (!path.isEmpty() && path == Folder())
        return;
    const QString previous = m_folderPath;
    m_folderPath = path;
    int error = 0;
    // On failure the previous path is put back, and the error gives the errno text with the path
    // on a second line.
    ListGuard parsed{FolderIDListFromPath(path, m_slowVolumeAnswers, &error)};
    if (!parsed.list) {
        m_folderPath = previous;
        throw EShellBrowserError(SysErrorText(error) + QLatin1Char('\n') + path);
    }
    QString cached = path;
    if (!cached.isEmpty() && !cached.endsWith(QLatin1Char('/')))
        cached += QLatin1Char('/');
    SetFolderIDList(parsed.list);
    // Set after SetFolderIDList, because that call clears m_folderPathValid; this spares Folder()
    // from rebuilding the path.
    m_folderPath = cached;
    m_folderPathValid = true;
}

RefPtr<platform::ShellFolder2> TShellBrowser::desktop() const
{
    // The default answer mode shares the common desktop; any other mode needs a desktop created
    // with that mode.
    if (m_slowVolumeAnswers == platform::SlowVolumeAnswers::AskTheVolume)
        return desktopFolder();
    return platform::createDesktopFolder(m_slowVolumeAnswers);
}

void TShellBrowser::SetAnswersOnSlowVolumes(platform::SlowVolumeAnswers value)
{
    if (value == m_slowVolumeAnswers)
        return;
    m_slowVolumeAnswers = value;
    if (!m_folder)
        return;
    // The bound folder answered the other way; the current object stays.
    ListGuard object{m_objectList ? IDListConcat(m_folderList, m_objectList) : nullptr};
    ListGuard folder{IDListClone(m_folderList)};
    if (object.list)
        SetAbsoluteIDList(object.list);
    else if (folder.list)
        SetFolderIDList(folder.list);
}

// Any folder change makes the details folder, its facts, the special-folder cache and the
// enumerator stale.
void TShellBrowser::installFolder(RefPtr<platform::ShellFolder> folder)
{
    m_folder = std::move(folder);
    m_detailsFolder.reset();
    m_detailsFacts.reset();
    m_detailsFolderState = -1;
    m_specialFolderCache = SF_INVALID;
    dropEnumerator();
}

void TShellBrowser::SetFolderIDList(PCItemIDList list)
{
    // Rebinding the same list only restarts the enumeration.
    if (list == m_folderList) {
        dropEnumerator();
        return;
    }
    // The list may point into a list of ours (the object's absolute list):
    // work on a copy.
    ListGuard copy{IDListClone(list)};
    IDListFree(m_folderList);
    m_folderList = nullptr;
    m_folderPathValid = false;
    if (!copy.list) {
        installFolder(nullptr);
        return;
    }
    const RefPtr<platform::ShellFolder2> desktop = this->desktop();
    RefPtr<platform::ShellFolder> folder;
    // The desktop list is not bound: the desktop itself serves as the folder.
    if (!IDListEqual(copy.list, DesktopIDList)) {
        const int error = desktop->bindToObject(copy.list, folder);
        if (!folder) {
            // The browser is left unbound before the error is thrown. An error code of 0 is
            // reported as ENOENT.
            installFolder(nullptr);
            throw EShellBrowserError(
                QStringLiteral("ShellBrowser.SetFolderIDList: Desktop.BindToObject: Could not get IShellFolder "
                               "interface. (")
                + SysErrorText(error ? error : ENOENT) + QLatin1Char(')'));
        }
        m_folderList = std::exchange(copy.list, nullptr);
    } else {
        folder = desktop;
        m_folderList = IDListClone(DesktopIDList);
    }
    installFolder(std::move(folder));
    SetObjectIDList(nullptr);
    m_folderPathValid = false;
}

void TShellBrowser::SetAbsoluteIDList(PCItemIDList list)
{
    if (!list)
        return;
    // An empty list (0 items) means the desktop.
    const int count = IDListCount(list);
    if (count == 0) {
        SetSpecialFolder(SF_DESKTOP);
        return;
    }
    ListGuard copy{IDListClone(list)};
    // Example: for a list of 3 items, the first 2 are bound as the folder and the last item
    // becomes the object.
    ListGuard parent{IDListCloneFirst(copy.list, count - 1)};
    if (!copy.list || !parent.list)
        return;
    // Binding the parent (the shell's SHBindToParent): nothing changes when
    // it cannot be bound.
    const RefPtr<platform::ShellFolder2> desktop = this->desktop();
    RefPtr<platform::ShellFolder> folder;
    if (IDListCount(parent.list) == 0)
        folder = desktop;
    else if (desktop->bindToObject(parent.list, folder) != 0 || !folder)
        return;
    installFolder(std::move(folder));
    IDListFree(m_folderList);
    m_folderList = std::exchange(parent.list, nullptr);
    m_folderPathValid = false;
    SetObjectIDList(IDListLast(static_cast<PCItemIDList>(copy.list)));
    // Set after SetObjectIDList, which frees m_objectAbsoluteList; the whole clone then serves as
    // that cache directly.
    m_objectAbsoluteList = std::exchange(copy.list, nullptr);
}

TZavShellFolder TShellBrowser::SpecialFolder()
{
    // An unbound browser reports SF_FILESYSTEMFOLDER. The cache is reset to SF_INVALID by
    // installFolder.
    if (!m_folderList)
        return SF_FILESYSTEMFOLDER;
    if (m_specialFolderCache == SF_INVALID)
        m_specialFolderCache = SpecialFolderOf(m_folderList);
    return m_specialFolderCache;
}

void TShellBrowser::SetSpecialFolder(TZavShellFolder value)
{
    ListGuard list{SpecialFolderIDList(value)};
    if (!list.list)
        return;
    SetFolderIDList(list.list);
    // Stored after SetFolderIDList, because binding resets the cache.
    m_specialFolderCache = value;
}

PItemIDList TShellBrowser::FolderIDList() const
{
    return IDListClone(m_folderList);
}

bool TShellBrowser::EnterObject()
{
    // Returns whether a folder is bound after entering.
    if (!IsFolder())
        return false;
    SetFolderIDList(ObjectAbsoluteIDList());
    return bool(m_folder);
}

bool TShellBrowser::SelectFolderAsObject()
{
    // The folder becomes the current object, and its parent becomes the bound folder.
    SetAbsoluteIDList(m_folderList);
    return true;
}

// ---- Current object ----------------------------------------------------------

void TShellBrowser::SetObjectIDList(PCItemIDList list)
{
    // Passing the same pointer keeps the list; otherwise the copy is made before the old list is
    // freed. The absolute list is dropped in both cases.
    if (list != m_objectList) {
        PItemIDList copy = IDListClone(list);
        IDListFree(m_objectList);
        m_objectList = copy;
    }
    IDListFree(m_objectAbsoluteList);
    m_objectAbsoluteList = nullptr;
    resetObjectCaches();
}

void TShellBrowser::adoptObjectIDList(IdListPtr list)
{
    // The enumerator's fresh list becomes the object's own: no copy per
    // listed object.
    IDListFree(m_objectList);
    m_objectList = list.release();
    IDListFree(m_objectAbsoluteList);
    m_objectAbsoluteList = nullptr;
    resetObjectCaches();
}

void TShellBrowser::resetObjectCaches()
{
    // "-" marks the path as not yet computed, because an empty path is a valid result.
    m_objectPathCache = QStringLiteral("-");
    // Find data counts as held while it has a name, and is only read then;
    // a fill writes every field. Forgetting the name is enough, and cheaper
    // per listed object than a fresh record (its memory is kept for the
    // next fill).
    m_findData.name.resize(0);
    // -1 means the subfolder state is not known yet.
    m_subFolderCache = -1;
}

PItemIDList TShellBrowser::ObjectIDList() const
{
    return IDListClone(m_objectList);
}

PCItemIDList TShellBrowser::ObjectAbsoluteIDList()
{
    // Folder plus object, or a copy of the folder list when there is no object. The browser owns
    // it, and it stays valid until the object or the folder changes.
    if (!m_objectAbsoluteList)
        m_objectAbsoluteList = m_objectList ? IDListConcat(m_folderList, m_objectList) : IDListClone(m_folderList);
    return m_objectAbsoluteList;
}

QString TShellBrowser::ObjectName()
{
    if (!m_folder || !m_objectList)
        return {};
    if (!m_findData.name.isEmpty())
        return m_findData.name;
    // The find data would name the object by the last component of its path;
    // the path gives the same name without a stat.
    QString name = ObjectPath();
    // Example: "/data/a.txt" gives "a.txt". A drive root keeps its whole path, and an empty path
    // falls back to the network remote name.
    if (!name.isEmpty() && !IsDriveRoot(name)) {
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        name = name.mid(slash + 1);
    }
    if (name.isEmpty())
        name = NetworkRemoteName();
    return name;
}

void TShellBrowser::SetObjectName(const QString& value)
{
    // An empty value clears the object. Otherwise one trailing '/' is dropped; a bare name is
    // resolved in the bound folder, and a drive root becomes both folder and object.
    if (value.isEmpty()) {
        SetObjectIDList(nullptr);
        return;
    }
    QString name = value;
    if (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    if (!name.contains(QLatin1Char('/'))) {
        if (!m_folder)
            throw EShellBrowserError(QStringLiteral("No active folder was set."));
        ListGuard parsed{IDListFromPath(m_folder, name)};
        SetObjectIDList(parsed.list);
        if (parsed.list)
            return;
        // Names the folder cannot parse (display names of virtual objects)
        // are looked for among its objects, from the first one on.
        dropEnumerator();
        bool found = false;
        // Stops with the matching object current; the enumerator is dropped so that the next
        // NextObject starts from the first object again.
        while (NextObject()) {
            if (DisplayName(true) == name || ObjectName() == name) {
                found = true;
                break;
            }
        }
        dropEnumerator();
        if (!found) {
            SetObjectIDList(nullptr);
            throw EShellBrowserError(QStringLiteral("Error! Cannot find Object \"") + name
                                     + QStringLiteral("\" in Folder \"") + Folder() + QLatin1Char('"'));
        }
        return;
    }
    if (IsDriveRoot(name)) {
        SetFolder(name);
        SelectFolderAsObject();
        return;
    }
    // Example: "/data/sub/a.txt" calls SetFolder("/data/sub/") and then SetObjectName("a.txt").
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    SetFolder(name.left(slash + 1));
    SetObjectName(name.mid(slash + 1));
}

QString TShellBrowser::ObjectPath()
{
    // Computed on first use after each object change.
    if (m_objectPathCache == QLatin1String("-"))
        m_objectPathCache = PathFromIDList(ObjectAbsoluteIDList());
    return m_objectPathCache;
}

bool TShellBrowser::IsDriveRootObject()
{
    return IsDriveRoot(ObjectPath());
}

TZavShellFolder TShellBrowser::ObjectSpecialFolder()
{
    return SpecialFolderOf(ObjectAbsoluteIDList());
}

// ---- Enumeration -------------------------------------------------------------

void TShellBrowser::RestartEnumeration()
{
    m_enumerationError = 0;
    m_enumerator.reset();
}

std::uint32_t TShellBrowser::EnumerationFlags() { return kEnumFlags; }

bool TShellBrowser::acceptedByFileSystemOnly()
{
    // Objects in or above the file system pass, as do names starting with "RECYCLE" (case ignored)
    // and the Drives and Network special folders. Inside the network folder, an object with no
    // name is refused.
    if (Attributes(platform::SFGAO_FILESYSTEM | platform::SFGAO_FILESYSANCESTOR) != 0)
        return true;
    const QString name = ObjectName();
    if (name.left(7).compare(QLatin1String("RECYCLE"), Qt::CaseInsensitive) == 0)
        return true;
    const bool inNetwork = SpecialFolder() == SF_NETWORK;
    if (inNetwork && name.isEmpty())
        return false;
    const TZavShellFolder special = ObjectSpecialFolder();
    return special == SF_DRIVES || special == SF_NETWORK || inNetwork;
}

bool TShellBrowser::NextObject()
{
    if (!m_folder)
        return false;
    // The enumerator is created on the first call and kept between calls; the folder's error is
    // kept in m_enumerationError.
    if (!m_enumerator) {
        RefPtr<platform::IdListEnumerator> enumerator;
        // An unreadable folder still hands out an (empty) enumerator with its
        // error: it simply lists nothing.
        m_enumerationError = m_folder->enumObjects(kEnumFlags, enumerator);
        if (!enumerator)
            return false;
        m_enumerator = std::move(enumerator);
    }
    try {
        while (m_enumerator) {
            IdListPtr item = m_enumerator->next();
            if (!item)
                break;
            // Adopted before the tests, because they read the current object.
            adoptObjectIDList(std::move(item));
            if (m_fileSystemOnly && !acceptedByFileSystemOnly())
                continue;
            if (!MatchesFilter())
                continue;
            return true;
        }
    } catch (...) {
        // One more object is tried, taken as it comes; when that fails too
        // the enumeration is over.
        try {
            // This fallback object is not tested against the file-system-only rule or the filter.
            IdListPtr item = m_enumerator ? m_enumerator->next() : nullptr;
            if (item) {
                SetObjectIDList(item.get());
                return true;
            }
        } catch (...) {
        }
        SetObjectIDList(nullptr);
    }
    // Dropping the enumerator makes the next call start over from the first object.
    dropEnumerator();
    return false;
}

// ---- Filter --------------------------------------------------------------------

QString TShellBrowser::Filter() const
{
    return m_filterMasks.isEmpty() ? QStringLiteral("*") : m_filterMasks.join(QLatin1Char(';'));
}

void TShellBrowser::SetFilter(const QString& text)
{
    m_filterMasks.clear();
    if (text.isEmpty() || text == QLatin1String("*"))
        return;
    QString masks = text;
    if (!masks.endsWith(QLatin1Char(';')))
        masks += QLatin1Char(';');
    // Example: "*.txt;*.md" gets a ';' appended, splits into "*.txt", "*.md" and an empty last
    // piece, and that piece is removed.
    m_filterMasks = masks.split(QLatin1Char(';'));
    m_filterMasks.removeLast();  // the piece after the final ';'
}

bool TShellBrowser::MatchesFilter()
{
    // Folders always pass the filter, and so does everything when there are no masks.
    if (m_filterMasks.isEmpty() || IsFolder())
        return true;
    QString name = ObjectName();
    if (name.isEmpty())
        name = DisplayName(true);
    for (const QString& mask : std::as_const(m_filterMasks))
        if (MatchesMask(name, mask))
            return true;
    return false;
}

bool TShellBrowser::MatchesMask(const QString& name, const QString& mask)
{
    // "*." matches only names that have no dot at all.
    if (mask == QLatin1String("*."))
        return !name.contains(QLatin1Char('.'));
    // "*.*" matches every name, with or without a dot, as in every file
    // dialog (docs/platform.md, "TShellBrowser").
    return platform::matchSpec(name, mask);
}

void TShellBrowser::SetMultiObjects(const QStringList* list)
{
    // A null pointer leaves the current list unchanged.
    if (list)
        m_multiObjects = *list;
}

void TShellBrowser::SetThumbnailProvider(TThumbnailProviderCallback callback, quint32 userValue)
{
    // Passed to the namespace-level provider setting; the browser stores nothing itself.
    shell::SetThumbnailProvider(std::move(callback), userValue);
}

}  // namespace shell
