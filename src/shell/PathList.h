#pragma once

#include "shell/WideStringBuilder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

namespace shell {

// A sorted list of paths without duplicates, the form in which paths are
// handed to shell commands, file operations and the change notifier. Each
// entry carries an object value (the change notifier keeps a registration
// number there). Not thread-safe: it belongs to its owner's thread.
//
// Linux file names are case-sensitive, so duplicates are found by EXACT
// comparison: "/data/a.txt" and "/data/A.txt" are two entries. The order is
// case-insensitive first, with the exact comparison breaking ties, so the
// list still reads the way a user sorts (docs/platform.md "Path lists").
class TZavPathList {
public:
    // (path, index)
    using TPathEvent = std::function<void(const QString& path, int index)>;
    static constexpr QChar Delimiter = u';';

    TZavPathList();
    // Every entry goes through Add's rules.
    explicit TZavPathList(const QStringList& paths);
    // Split at ';' only (blanks belong to the paths); every piece through Add.
    explicit TZavPathList(const QString& delimitedText);
    virtual ~TZavPathList();
    TZavPathList(const TZavPathList&) = delete;
    TZavPathList& operator=(const TZavPathList&) = delete;

    // NormalizePath, then AcceptPath; -1 when refused (no hook runs).
    // Otherwise the index of the new entry, or of the existing equal one;
    // OnPathAdded runs in both cases.
    int Add(const QString& path);
    int AddObject(const QString& path, quintptr object);
    void AddStrings(const QStringList& paths);
    // Clear, then AddStrings.
    void Assign(const QStringList& paths);
    // OnPathRemoving(entry, index), then the entry goes.
    virtual void Delete(int index);
    // Clears without hooks, as the string list's clear does.
    void Clear();
    // OnPathRemoving(old entry, index), then refused: a sorted list takes no
    // entry at a chosen position (EStringListError).
    virtual void Put(int index, const QString& path);
    // Refused on the sorted list (EStringListError).
    virtual void InsertObject(int index, const QString& path, quintptr object);
    void Insert(int index, const QString& path) { InsertObject(index, path, 0); }

    int Count() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.isEmpty(); }
    // The entry at `index` (EListError when there is none).
    const QString& Strings(int index) const;
    const QString& operator[](int index) const { return Strings(index); }
    quintptr Objects(int index) const;
    void PutObject(int index, quintptr object);
    const QStringList& Entries() const { return m_entries; }
    // Index of the entry exactly equal to `path` (normalized first), or -1.
    int IndexOf(const QString& path) const;
    // The entries joined with ';'.
    QString DelimitedText() const;

    bool OnlyExisting() const { return m_onlyExisting; }
    void SetOnlyExisting(bool on) { m_onlyExisting = on; }
    // Set once a path on a network volume was added; informational only.
    bool HasNetworkPath() const { return m_hasNetworkPath; }

    // The entries as one block: each followed by a zero, then two more
    // zeros (an empty list gives two zeros). Owned by the list and valid
    // until the next change or the list's destruction.
    QStringView ZeroSeparatedText();

    TPathEvent OnPathAdded;
    TPathEvent OnPathRemoving;

protected:
    // "/" stays as it is; any other path loses its trailing slashes.
    virtual QString NormalizePath(const QString& path) const;
    // Refuses the empty path always (an empty entry would end the
    // zero-separated block early and hide every entry after it); with
    // OnlyExisting, refuses paths that do not exist.
    virtual bool AcceptPath(const QString& path) const;
    // Called after every change; drops the block cache.
    virtual void Changed();

private:
    // Binary search: true when an exactly equal entry exists; `index` is
    // its position or where `path` belongs.
    bool Find(const QString& path, int* index) const;
    void CheckIndex(int index) const;

    QStringList m_entries;
    QList<quintptr> m_objects;
    std::unique_ptr<TWideStringBuilder> m_block;
    bool m_onlyExisting = false;
    bool m_hasNetworkPath = false;
};

}  // namespace shell
