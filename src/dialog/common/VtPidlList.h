#pragma once

// TVtPidlList: pairs of (identifier list, object value), kept in insertion
// order or sorted. With a folder, lists are ordered by its comparison
// (column 0); without one, byte by byte, except that the stat facts a file
// item may carry are left out (the same file read again is the same entry). The lists are the caller's unless
// OwnsLists is set, in which case Delete and Clear free them too.
//
// One thread at a time. Failures: an equal list added to a sorted list
// with dupError raises framework::EListError "TVtPidlList: Duplicate PIDL";
// indexes out of range raise framework::EListError.

#include "dialog/common/VtShellUtils.h"

#include <vector>

namespace dialog {

enum TVtDuplicates { dupIgnore, dupAccept, dupError };

class TVtPidlList {
public:
    TVtPidlList() = default;
    ~TVtPidlList();
    TVtPidlList(const TVtPidlList&) = delete;
    TVtPidlList& operator=(const TVtPidlList&) = delete;

    bool Sorted() const { return m_sorted; }
    // Turning it on sorts the entries.
    void SetSorted(bool sorted);
    TVtDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TVtDuplicates value) { m_duplicates = value; }
    const ShellFolderPtr& ShellFolder() const { return m_folder; }
    void SetShellFolder(const ShellFolderPtr& folder) { m_folder = folder; }
    bool OwnsLists() const { return m_ownsLists; }
    void SetOwnsLists(bool owns) { m_ownsLists = owns; }

    int Count() const { return int(m_entries.size()); }
    int Capacity() const { return int(m_entries.capacity()); }
    void SetCapacity(int capacity);
    PItemIDList IdList(int i) const { return at(i).list; }
    void* Object(int i) const { return at(i).object; }

    int Add(PItemIDList list) { return AddObject(list, nullptr); }
    // The index of the entry. A sorted list with an equal entry: dupIgnore
    // answers that entry's index and does not take `list`.
    int AddObject(PItemIDList list, void* object);
    // -1 when absent.
    int IndexOf(PCItemIDList list) const;
    void Delete(int i);
    void Clear();
    // The order of two lists as this list sees it.
    int Compare(PCItemIDList a, PCItemIDList b) const;

private:
    struct Entry {
        PItemIDList list;
        void* object;
    };
    const Entry& at(int i) const;
    // Binary search: the position of `key` and whether it was found.
    bool find(PCItemIDList key, int& position) const;

    std::vector<Entry> m_entries;
    ShellFolderPtr m_folder;
    TVtDuplicates m_duplicates = dupError;
    bool m_sorted = false;
    bool m_ownsLists = false;
};

}  // namespace dialog
