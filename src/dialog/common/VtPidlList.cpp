/*
 * Keeps identifier lists with attached values in a vector, in insertion order or sorted by
 * Compare, and the binary search in find relies on that order. When sorted, AddObject and IndexOf
 * go through find; otherwise they append or scan linearly. The duplicate mode decides what happens
 * to an equal entry, and Delete, Clear and the destructor free lists only when OwnsLists is set.
 */
#include "dialog/common/VtPidlList.h"

#include "framework/Exceptions.h"
#include "platform/namespace/ItemPayload.h"

#include <algorithm>
#include <cstring>

namespace dialog {

namespace {

// A one-item list naming a file, without the stat facts it may carry: they
// say what the file was like when it was read, not which file it is.
bool fileIdentity(PCItemIDList list, platform::FileItemView& view)
{
    // A list that fails here is compared byte by byte in Compare instead.
    if (!platform::readFileItem(list, view) || platform::idListNext(list))
        return false;
    view.flags &= ~platform::fileflag::HasFacts;
    return true;
}

int orderOf(std::size_t sizeA, std::size_t sizeB) { return sizeA < sizeB ? -1 : (sizeA > sizeB ? 1 : 0); }

}  // namespace

TVtPidlList::~TVtPidlList()
{
    Clear();
}

void TVtPidlList::SetSorted(bool sorted)
{
    // Only the switch from unsorted to sorted sorts. Stable sorting keeps equal entries in
    // insertion order, and equal entries stay even under dupError.
    if (sorted && !m_sorted)
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [this](const Entry& a, const Entry& b) { return Compare(a.list, b.list) < 0; });
    m_sorted = sorted;
}

void TVtPidlList::SetCapacity(int capacity)
{
    // Asking for no more than Count never drops entries; it only asks the vector to release spare
    // room.
    if (capacity > Count())
        m_entries.reserve(std::size_t(capacity));
    else
        m_entries.shrink_to_fit();
}

const TVtPidlList::Entry& TVtPidlList::at(int i) const
{
    if (i < 0 || i >= Count())
        throw framework::EListError(QStringLiteral("List index out of bounds (%1)").arg(i));
    return m_entries[std::size_t(i)];
}

int TVtPidlList::Compare(PCItemIDList a, PCItemIDList b) const
{
    // The folder's answer is reduced to its sign, so callers see only -1, 0 or 1.
    if (m_folder) {
        const int order = m_folder->compareIds(0, a, b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    platform::FileItemView fileA, fileB;
    if (fileIdentity(a, fileA) && fileIdentity(b, fileB)) {
        if (fileA.flags != fileB.flags)
            return fileA.flags < fileB.flags ? -1 : 1;
        if (fileA.dtype != fileB.dtype)
            return fileA.dtype < fileB.dtype ? -1 : 1;
        // Names compare over their common prefix and then by length: "ab" against "abc" matches
        // for 2 bytes, and the shorter comes first with -1.
        const std::size_t common = std::size_t(std::min(fileA.nameSize, fileB.nameSize));
        if (const int order = std::memcmp(fileA.name, fileB.name, common))
            return order < 0 ? -1 : 1;
        return orderOf(std::size_t(fileA.nameSize), std::size_t(fileB.nameSize));
    }
    const std::size_t sizeA = IdListSize(a);
    const std::size_t sizeB = IdListSize(b);
    const std::size_t common = std::min(sizeA, sizeB);
    // Lists that are not both file items compare as raw bytes, terminator included, in the same
    // prefix-then-length way.
    if (common > 0) {
        const int order = std::memcmp(a, b, common);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return orderOf(sizeA, sizeB);
}

bool TVtPidlList::find(PCItemIDList key, int& position) const
{
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int order = Compare(m_entries[std::size_t(mid)].list, key);
        if (order < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            // Without dupAccept, setting lo to mid ends the loop at this equal entry. With
            // dupAccept the search goes on leftward and stops at the first entry not below key, so
            // a new equal entry goes before the old ones.
            if (order == 0) {
                found = true;
                if (m_duplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    position = lo;
    return found;
}

int TVtPidlList::AddObject(PItemIDList list, void* object)
{
    int position = Count();
    if (m_sorted && find(list, position)) {
        // The existing index comes back, and `list` stays the caller's even when OwnsLists is set.
        if (m_duplicates == dupIgnore)
            return position;
        if (m_duplicates == dupError)
            throw framework::EListError(QStringLiteral("TVtPidlList: Duplicate PIDL"));
    }
    m_entries.insert(m_entries.begin() + position, Entry{list, object});
    return position;
}

int TVtPidlList::IndexOf(PCItemIDList list) const
{
    if (m_sorted) {
        int position = 0;
        return find(list, position) ? position : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (Compare(m_entries[std::size_t(i)].list, list) == 0)
            return i;
    return -1;
}

void TVtPidlList::Delete(int i)
{
    // The entry is copied before erasing, and at raises for a bad index before anything changes.
    const Entry entry = at(i);
    m_entries.erase(m_entries.begin() + i);
    if (m_ownsLists)
        shell::IDListFree(entry.list);
}

void TVtPidlList::Clear()
{
    if (m_ownsLists)
        for (const Entry& entry : m_entries)
            shell::IDListFree(entry.list);
    m_entries.clear();
}

}  // namespace dialog
