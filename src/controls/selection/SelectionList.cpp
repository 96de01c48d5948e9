#include "controls/selection/SelectionList.h"

#include "platform/posix/DirectoryReader.h"
#include "platform/posix/FileNameCodec.h"
#include "shell/FileFacts.h"
#include "shell/PathShape.h"
#include "shell/ShellFolders.h"
#include "shell/Shortcuts.h"
#include "work/pool/WorkerPool.h"

#include <QMetaObject>

#include <sys/stat.h>

#include <memory>
#include <utility>

namespace controls {

using namespace shell;

namespace {

const QString kFolderSuffix = QStringLiteral("/*");

// Deeper than this, a folder is not searched for full selection: only a
// link loop gets there.
constexpr int kFullSelectionDepth = 256;

QString withoutStar(QString path)
{
    if (path.endsWith(kFolderSuffix))
        path.chop(path.size() == 2 ? 1 : 2);  // "/*" is the root "/"
    else if (path.endsWith(QLatin1Char('*')))
        path.chop(1);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString withSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString folderForm(const QString& folder)
{
    return withSlash(folder) + QLatin1Char('*');
}

// The folder that holds a path ("/" for "/a" and for "/").
QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A name with no slash at all (index -1) also gives "/".
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString childPath(const QString& folder, const QByteArray& rawName)
{
    return withSlash(folder) + platform::decodeFileName(rawName);
}

// What the file system says of a path: 1 folder, 0 file, -1 nothing. A link
// counts as what it leads to; a dangling link is a file, as a find-first
// would report it.
int kindOf(const QString& path)
{
    const QByteArray bytes = platform::encodeFileName(path);
    struct stat st {};
    if (::stat(bytes.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 1 : 0;
    // When the path or a folder on its way cannot be reached, both calls fail and the result is
    // -1.
    return ::lstat(bytes.constData(), &st) == 0 ? 0 : -1;
}

// The names in a folder, "." and ".." left out; false when it cannot be read.
bool listFolder(const QString& folder, QList<QByteArray>& names)
{
    platform::DirectoryReader dir(platform::encodeFileName(folder));
    if (!dir.isOpen())
        return false;
    while (const platform::DirectoryEntry* entry = dir.next())
        names.append(entry->nameBytes());
    return true;
}

bool isDotName(const QString& path)
{
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // For example, "/a/.." and "." are true, while "/a/..b" is false.
    return last == QLatin1String(".") || last == QLatin1String("..");
}

}  // namespace

// ---- Base ------------------------------------------------------------------

QStringList TZavBaseSelectionList::Paths() const
{
    // A copy is returned, so the caller reads it without holding the lock.
    std::lock_guard lock(m_pathsMutex);
    return m_paths;
}

int TZavBaseSelectionList::Count() const
{
    std::lock_guard lock(m_pathsMutex);
    return int(m_paths.size());
}

QString TZavBaseSelectionList::Entry(int index) const
{
    std::lock_guard lock(m_pathsMutex);
    // An index out of range gives an empty string instead of failing.
    return index >= 0 && index < m_paths.size() ? m_paths.at(index) : QString();
}

void TZavBaseSelectionList::StoreEntries(const QStringList& paths)
{
    std::lock_guard lock(m_pathsMutex);
    m_paths = paths;
}

// ---- Updates -----------------------------------------------------------------

// One update of Paths: the change handling runs once, when the outermost
// update ends with a change.
class TZavSelectionList::Update {
public:
    // Example: SetPaths holds one Update while each AddPath holds another. The inner ones only
    // lower the depth to 1, and the outer one fires the handling once.
    explicit Update(TZavSelectionList& list) : m_list(list) { ++m_list.m_updateDepth; }
    ~Update()
    {
        // The flag is cleared before the handling runs, so a change made by a handler starts a
        // fresh round.
        if (--m_list.m_updateDepth == 0 && std::exchange(m_list.m_changed, false))
            m_list.ChangeHandling();
    }

private:
    TZavSelectionList& m_list;
};

TZavSelectionList::TZavSelectionList(QObject* owner) : TZavBaseSelectionList(owner) {}

TZavSelectionList::~TZavSelectionList()
{
    // These steps come first: finished handlers then find a null list, and ZeroTotals calls no
    // handler.
    m_destroying = true;
    *m_self = nullptr;
    CancelSizeRequests();
    ZeroTotals();
}

void TZavSelectionList::AppendEntry(const QString& entry)
{
    // The copy is changed and stored whole, so readers under the lock never see half a change.
    QStringList paths = Entries();
    paths.append(entry);
    StoreEntries(paths);
    m_changed = true;
}

void TZavSelectionList::DeleteEntry(int index, bool adjustSize)
{
    QStringList paths = Entries();
    if (index < 0 || index >= paths.size())
        return;
    const QString entry = paths.takeAt(index);
    StoreEntries(paths);
    m_changed = true;
    // With adjustSize, the removed entry's size is taken off the totals by a request with factor
    // -1.
    if (adjustSize && CalculateSizes)
        PostSizeRequest(withoutStar(entry), -1);
}

void TZavSelectionList::ChangeHandling()
{
    if (m_destroying)
        return;
    // OnChange runs even while locked; only the Changed signal waits for UnlockChanges, which
    // fires the handling even when nothing changed.
    if (OnChange)
        OnChange(this);
    if (!m_locked)
        emit Changed();
}

void TZavSelectionList::UnlockChanges()
{
    m_locked = false;
    ChangeHandling();
}

// ---- Totals ------------------------------------------------------------------

void TZavSelectionList::CompletedCalculateFiles()
{
    if (!m_destroying && OnCompletedCalculateFiles)
        OnCompletedCalculateFiles(this);
}

void TZavSelectionList::ZeroTotals()
{
    m_totalSize = 0;
    m_fileCount = 0;
    m_folderCount = 0;
    CompletedCalculateFiles();
}

void TZavSelectionList::CancelSizeRequests()
{
    // Pool items tagged with this list are cancelled, and so are inline items whose queued
    // delivery has not run yet.
    if (work::TWorkerThreadPool* pool = work::WorkerPool())
        pool->CancelWorkItems(this, nullptr);
    for (const auto& item : std::exchange(m_inlineRequests, {}))
        item->Cancel();
}

void TZavSelectionList::PostSizeRequest(const QString& path, int factor)
{
    auto item = std::make_shared<work::TZavFolderSizeWorkItem>(path, FollowReparsePoints, true);
    // +1 adds the measured size and counts, while -1 takes off what an earlier request added.
    item->SetFactor(factor);
    item->SetTag(this);
    // A list that went away has cancelled its items; the guard is the
    // second line of defence.
    item->SetOnFinished([self = m_self](work::TBasicWorkItem& finished) {
        TZavSelectionList* list = *self;
        if (!list || finished.Cancelled())
            return;
        const auto& sizes = static_cast<work::TZavFolderSizeWorkItem&>(finished);
        // For example, factor -1 and a size of 4096 lower the total by 4096.
        list->m_totalSize += std::int64_t(sizes.Factor()) * sizes.Size();
        list->m_fileCount += sizes.Factor() * sizes.FileCount();
        list->m_folderCount += sizes.Factor() * sizes.FolderCount();
        list->CompletedCalculateFiles();
        // Once no entry is left, the totals are set to zero after the handler has run.
        if (list->Count() == 0) {
            list->m_totalSize = 0;
            list->m_fileCount = 0;
            list->m_folderCount = 0;
        }
    });
    if (work::TWorkerThreadPool* pool = work::WorkerPool()) {
        pool->AddWorkItem(item);
    } else {
        // Without the program's pool (tools, tests) the size is taken at
        // once but delivered from the event loop, as a worker's would be:
        // a request made inside an update must not see the update half done.
        item->Run();
        // Kept here until delivery so that CancelSizeRequests can still cancel it. The queued call
        // is dropped by Qt if this list is gone.
        m_inlineRequests.push_back(item);
        QMetaObject::invokeMethod(
            this,
            [this, item] {
                std::erase(m_inlineRequests, item);
                item->GetDoneHandler()();
            },
            Qt::QueuedConnection);
    }
}

// ---- States ------------------------------------------------------------------

bool TZavSelectionList::NormalizePath(QString& path)
{
    if (path.isEmpty() || path == QLatin1String(".") || path == QLatin1String("..") || isDotName(withoutStar(path)))
        return false;
    const QString base = withoutStar(path);
    if (base.isEmpty())
        return false;
    // A drive root counts as a folder without asking the file system.
    const int kind = IsDriveRoot(base) ? 1 : kindOf(base);
    if (kind < 0)
        return false;
    path = kind == 1 ? folderForm(base) : base;
    return true;
}

bool TZavSelectionList::IsCovered(const QStringList& entries, const QString& path)
{
    QString p = path;
    for (;;) {
        if (entries.contains(p))
            return true;
        QString candidate;
        if (!p.endsWith(QLatin1Char('*'))) {
            candidate = folderForm(parentOf(p));
        } else {
            const QString folder = p.left(p.size() - 2);
            if (folder.isEmpty())
                return false;
            candidate = folderForm(parentOf(folder));
        }
        if (candidate == p)
            return false;
        p = candidate;
    }
}

TZavSelectionState TZavSelectionList::StateCore(const QStringList& entries, const QString& normalized,
                                                bool& covered) const
{
    covered = false;
    if (entries.contains(normalized))
        return ssChecked;
    if (IsCovered(entries, normalized)) {
        covered = true;
        return ssChecked;
    }
    const QString prefix = withSlash(withoutStar(normalized));
    for (const QString& entry : entries)
        if (entry.startsWith(prefix) && entry != prefix)
            return ssGrayed;
    return ssUnChecked;
}

QString TZavSelectionList::ResolvedShortcut(const QString& path) const
{
    const QString base = withoutStar(path);
    const QString target = ResolveShortcut(base);
    // Only a shortcut to a folder counts; a shortcut to a file or a missing target gives an empty
    // string.
    return !target.isEmpty() && kindOf(target) == 1 ? target : QString();
}

QString TZavSelectionList::PathToChange(const QString& path) const
{
    if (ResolveFolderShortcuts) {
        const QString target = ResolvedShortcut(path);
        if (!target.isEmpty())
            return target;
    }
    return path;
}

TZavSelectionState TZavSelectionList::GetPathState(const QString& path, bool& covered) const
{
    covered = false;
    if (path.isEmpty())
        return ssDisabled;
    QString p = path;
    const QString base = withoutStar(p);
    // Disabled covers an empty path, a drive root that is not ready, a folder shortcut while
    // shortcuts are not resolved, and a path that NormalizePath rejects.
    if (IsDriveRoot(base) && !DriveReady(base))
        return ssDisabled;
    const QString target = ResolvedShortcut(p);
    if (!target.isEmpty()) {
        if (!ResolveFolderShortcuts)
            return ssDisabled;
        p = target;
    }
    if (!NormalizePath(p))
        return ssDisabled;
    return StateCore(Paths(), p, covered);
}

TZavSelectionState TZavSelectionList::GetIdListState(PCItemIDList list, bool& covered) const
{
    covered = false;
    // The network and computer roots have no path of their own: they are grayed when a matching
    // entry exists, otherwise disabled.
    const TZavShellFolder special = SpecialFolderOf(list, {SF_NETWORK, SF_DRIVES});
    if (special == SF_NETWORK || special == SF_DRIVES) {
        // No UNC paths and no drive letters: Network is partly checked when
        // an entry lies on a network volume, Computer when any entry exists.
        for (const QString& entry : Paths())
            if (special == SF_DRIVES || IsNetworkPath(withoutStar(entry)))
                return ssGrayed;
        return ssDisabled;
    }
    return GetPathState(PathFromIDList(list), covered);
}

// ---- Full selection ------------------------------------------------------------

bool TZavSelectionList::IsFullySelected(const QString& folder, int depth) const
{
    const QStringList& entries = Entries();
    // Either form of the folder's own entry is enough.
    if (entries.contains(folder) || entries.contains(folderForm(folder)))
        return true;
    if (depth > kFullSelectionDepth)
        return false;
    QList<QByteArray> names;
    // An empty or unreadable folder never counts as fully checked.
    if (!listFolder(folder, names) || names.isEmpty())
        return false;
    for (const QByteArray& name : names) {
        const QString child = childPath(folder, name);
        const bool selected = kindOf(child) == 1 ? IsFullySelected(child, depth + 1) : entries.contains(child);
        if (!selected)
            return false;
    }
    return true;
}

// Climbs from the path as long as every other item in the parent folder is checked. Example: if /a
// holds only x and y and "/a/x" is an entry, then for "/a/y" the walk passes "/a". If "/" also
// holds an unchecked "/b", the result is "/a". An unreadable parent gives an empty string, so
// nothing is folded.
QString TZavSelectionList::TopFullySelected(const QString& path) const
{
    QString candidate = path;
    for (;;) {
        const QString folder = parentOf(candidate);
        QList<QByteArray> names;
        if (!listFolder(folder, names))
            return {};
        for (const QByteArray& name : names) {
            const QString child = childPath(folder, name);
            // The candidate itself is skipped, since the caller has just checked it.
            if (child == candidate)
                continue;
            const bool selected = kindOf(child) == 1 ? IsFullySelected(child, 0) : Entries().contains(child);
            if (!selected)
                return candidate;
        }
        // Every item in the root is checked: the result is "/".
        if (folder == candidate)
            return withSlash(candidate);
        candidate = folder;
    }
}

// ---- Changes -------------------------------------------------------------------

void TZavSelectionList::AddPath(const QString& path)
{
    Update update(*this);
    QString p = PathToChange(path);
    if (!NormalizePath(p)) {
        if (OnInvalidPath)
            OnInvalidPath(this, path);
        return;
    }
    bool covered = false;
    const TZavSelectionState state = GetPathState(p, covered);
    // Already checked, directly or through an ancestor, or disabled: nothing to add.
    if (state == ssChecked || state == ssDisabled)
        return;
    // Entries below the folder are dropped, with their sizes subtracted, before the folder entry
    // counts the whole.
    if (state == ssGrayed)
        RemoveDescendants(p);
    const bool isFolder = p.endsWith(kFolderSuffix);
    if (CalculateSizes) {
        if (isFolder) {
            PostSizeRequest(withoutStar(p), +1);
        } else {
            // A file is measured at once. A size that is not positive adds nothing, but the file
            // still counts.
            const qint64 size = FileSizeOf(p);
            m_totalSize += size > 0 ? size : 0;
            m_fileCount += 1;
            CompletedCalculateFiles();
        }
    }
    AppendEntry(p);
    // A folder whose every item is now checked becomes one entry.
    const QString entryPath = withoutStar(p);
    const QString top = TopFullySelected(entryPath);
    // The recursive call finds the folder grayed and removes the entries below it, including the
    // one just appended. The nested Update keeps the change handling to one round.
    if (!top.isEmpty() && withoutStar(top) != entryPath)
        AddPath(withoutStar(top));
}

void TZavSelectionList::RemovePath(const QString& path)
{
    {
        // This scope ends before the check below, so the change handling has already run when the
        // totals may be zeroed.
        Update update(*this);
        QString p = PathToChange(path);
        bool covered = false;
        const TZavSelectionState state = GetPathState(p, covered);
        if (state == ssChecked) {
            NormalizePath(p);
            const QString base = withoutStar(p);
            const QString parent = parentOf(base);
            bool parentCovered = false;
            if (parent != base && !covered && GetPathState(parent, parentCovered) == ssChecked)
                PostSizeRequest(parent, -1);
            if (covered) {
                int levels = 0;
                const QString top = ExpandCovered(parent, base, levels);
                // Every folder whose entry was dissolved is no longer counted
                // itself; its other contents now have entries of their own.
                m_folderCount -= levels;
                if (CalculateSizes)
                    PostSizeRequest(base, -1);
                const qsizetype index = Entries().indexOf(folderForm(top));
                DeleteEntry(int(index), false);
            } else {
                // A direct entry goes, and its size is subtracted.
                DeleteEntry(int(Entries().indexOf(p)), true);
            }
        } else if (state == ssGrayed) {
            NormalizePath(p);
            RemoveDescendants(p);
        } else if (state == ssDisabled) {
            // A checked file or folder that has vanished can still be
            // unchecked; there is nothing left to measure.
            const QString base = withoutStar(p);
            // Both the file form and the folder form are tried, and the sizes are left alone.
            for (const QString& entry : {base, folderForm(base)})
                if (const qsizetype index = Entries().indexOf(entry); index >= 0)
                    DeleteEntry(int(index), false);
        }
    }
    if (Count() == 0) {
        // This also cancels the subtracting requests just posted, so none lands after the zeroing.
        CancelSizeRequests();
        ZeroTotals();
    }
}

// Returns the folder whose entry covered the excluded path and counts each level it split in
// levels. An unreadable folder adds no entries, but it still counts as a level.
QString TZavSelectionList::ExpandCovered(const QString& folderPath, const QString& excluded, int& levels)
{
    QString folder = withoutStar(folderPath);
    QString exclude = withoutStar(excluded);
    for (;;) {
        if (folder == exclude)
            return folder;
        QList<QByteArray> names;
        listFolder(folder, names);
        QStringList paths = Entries();
        for (const QByteArray& name : names) {
            const QString child = childPath(folder, name);
            if (child != exclude)
                paths.append(kindOf(child) == 1 ? folderForm(child) : child);
        }
        // Entries are stored at each level, because the next tests read the stored list.
        StoreEntries(paths);
        m_changed = true;
        ++levels;
        const QStringList& entries = Entries();
        // This folder's own entry is the one that covered the path.
        if (entries.contains(folderForm(folder)))
            return folder;
        const QString above = parentOf(folder);
        // Go on while the folder above is checked: an entry further up holds it.
        if (above == folder || !IsCovered(entries, folderForm(above)))
            return folder;
        exclude = folder;
        folder = above;
    }
}

void TZavSelectionList::RemoveDescendants(const QString& path)
{
    // The trailing slash keeps "/ab" from matching under "/a".
    const QString prefix = withSlash(withoutStar(path));
    QStringList kept;
    QStringList removed;
    for (const QString& entry : Entries())
        (entry.startsWith(prefix) && entry != prefix ? removed : kept).append(entry);
    if (removed.isEmpty())
        return;
    StoreEntries(kept);
    m_changed = true;
    if (CalculateSizes)
        for (auto it = removed.crbegin(); it != removed.crend(); ++it)
            PostSizeRequest(withoutStar(*it), -1);
}

void TZavSelectionList::ClearPaths()
{
    {
        Update update(*this);
        // Pending requests are cancelled before clearing, so no late size lands after the zeroing
        // below.
        CancelSizeRequests();
        if (!Entries().isEmpty()) {
            StoreEntries({});
            m_changed = true;
        }
    }
    // Runs after the change handling, which fired when the scope closed.
    ZeroTotals();
}

void TZavSelectionList::SetPaths(const QStringList& paths)
{
    // Totals start from zero before the Update opens. Listeners then see one change for the
    // clearing and all the additions together.
    CancelSizeRequests();
    ZeroTotals();
    Update update(*this);
    if (!Entries().isEmpty()) {
        StoreEntries({});
        m_changed = true;
    }
    for (const QString& path : paths)
        AddPath(path);
}

void TZavSelectionList::AddIDList(PCItemIDList list)
{
    AddPath(PathFromIDList(list));
}

void TZavSelectionList::RemoveIDList(PCItemIDList list)
{
    RemovePath(PathFromIDList(list));
}

void TZavSelectionList::RenamePath(const QString& oldPath, const QString& newPath)
{
    Update update(*this);
    const QString oldBase = withoutStar(oldPath);
    const QString newBase = withoutStar(newPath);
    QStringList paths = Entries();
    bool changed = false;
    for (QString& entry : paths) {
        const QString rest = entry.startsWith(withSlash(oldBase)) ? entry.mid(withSlash(oldBase).size()) : QString();
        // A file entry equal to the old path takes the new name, so "/a" becomes "/b".
        if (withoutStar(entry) == oldBase && !entry.endsWith(kFolderSuffix)) {
            entry = newBase;
            changed = true;
        } else if (entry.startsWith(withSlash(oldBase))) {
            entry = withSlash(newBase) + rest;
            changed = true;
        }
    }
    if (changed) {
        StoreEntries(paths);
        m_changed = true;
    }
}

}  // namespace controls
