#pragma once

// The selection list: which files and folders the user has checked, across
// any number of folders, as a minimal list of paths in which a whole folder
// is one entry ("/docs/*", the folder form; "/*" for the root), with running
// totals of size, files and folders computed by folder-size work items.
//
// Paths are POSIX paths and are compared exactly: on Linux a.txt and A.txt
// are two files (docs/platform.md, "Selection list").
//
// Threads: every change runs on the user-interface thread. GetPathState and
// GetIdListState also run on workers (check-state items); they read a
// snapshot of the entries taken under a lock.

#include "work/items/ShellWorkItems.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace controls {

using work::TZavSelectionState;
using work::ssUnused;
using work::ssDisabled;
using work::ssChecked;
using work::ssUnChecked;
using work::ssGrayed;

using TInvalidPathEvent = std::function<void(QObject* sender, const QString& path)>;

class TZavBaseSelectionList : public QObject {
    Q_OBJECT
public:
    explicit TZavBaseSelectionList(QObject* owner = nullptr) : QObject(owner) {}

    // A snapshot of the entries; safe on any thread.
    QStringList Paths() const;
    virtual void SetPaths(const QStringList& paths) = 0;
    int Count() const;
    QString Entry(int index) const;

    std::int64_t TotalSize() const { return m_totalSize; }
    std::int32_t FileCount() const { return m_fileCount; }
    std::int32_t FolderCount() const { return m_folderCount; }

    TInvalidPathEvent OnInvalidPath;
    std::function<void(QObject* sender)> OnCompletedCalculateFiles;

protected:
    // Writers of the entries, user-interface thread only.
    void StoreEntries(const QStringList& paths);
    const QStringList& Entries() const { return m_paths; }  // the writer's own view

    std::int64_t m_totalSize = 0;
    std::int32_t m_fileCount = 0;
    std::int32_t m_folderCount = 0;

private:
    mutable std::mutex m_pathsMutex;
    QStringList m_paths;
};

class TZavSelectionList : public TZavBaseSelectionList, public work::ISelectionStateSource {
    Q_OBJECT
public:
    explicit TZavSelectionList(QObject* owner = nullptr);
    ~TZavSelectionList() override;

    // Checks a file or a folder; a path that does not exist is reported
    // through OnInvalidPath and not added.
    void AddPath(const QString& path);
    // Unchecks a file or a folder.
    void RemovePath(const QString& path);
    void AddIDList(shell::PCItemIDList list);
    void RemoveIDList(shell::PCItemIDList list);
    void ClearPaths();
    // Cancels the size requests, zeroes the totals, then adds every path.
    void SetPaths(const QStringList& paths) override;
    void Assign(const TZavSelectionList& other) { SetPaths(other.Paths()); }
    void RenamePath(const QString& oldPath, const QString& newPath);

    TZavSelectionState GetPathState(const QString& path, bool& covered) const;
    TZavSelectionState GetIdListState(shell::PCItemIDList list, bool& covered) const override;

    void LockChanges() { m_locked = true; }
    void UnlockChanges();

    bool ResolveFolderShortcuts = true;
    bool CalculateSizes = true;
    bool FollowReparsePoints = false;
    std::function<void(QObject* sender)> OnChange;

    // The normalized form of a path: a file stays itself, a folder gets the
    // folder form; false for what does not exist, "", "." and "..".
    static bool NormalizePath(QString& path);

signals:
    // After every change that is not locked, after OnChange: the hub that
    // owns the list refreshes its controls.
    void Changed();

private:
    class Update;

    TZavSelectionState StateCore(const QStringList& entries, const QString& normalized, bool& covered) const;
    static bool IsCovered(const QStringList& entries, const QString& path);
    bool IsFullySelected(const QString& folder, int depth) const;
    QString TopFullySelected(const QString& path) const;
    QString ExpandCovered(const QString& folder, const QString& excluded, int& levels);
    void RemoveDescendants(const QString& path);
    void DeleteEntry(int index, bool adjustSize);
    void AppendEntry(const QString& entry);
    void PostSizeRequest(const QString& path, int factor);
    void CancelSizeRequests();
    void ZeroTotals();
    void CompletedCalculateFiles();
    void ChangeHandling();
    QString ResolvedShortcut(const QString& path) const;
    // `path`, or with ResolveFolderShortcuts the folder a shortcut there leads to.
    QString PathToChange(const QString& path) const;

    // Size requests taken without a pool, waiting for the event loop.
    std::vector<std::shared_ptr<work::TZavFolderSizeWorkItem>> m_inlineRequests;
    // What a size request's completion finds: this list, or null once it is
    // gone. Read and cleared on the user-interface thread only; a worker may
    // drop the last copy, which a QPointer could not allow (its count is
    // released inside Qt, where ThreadSanitizer cannot see the order).
    std::shared_ptr<TZavSelectionList*> m_self = std::make_shared<TZavSelectionList*>(this);
    int m_updateDepth = 0;
    bool m_changed = false;
    bool m_locked = false;
    bool m_destroying = false;
};

}  // namespace controls
