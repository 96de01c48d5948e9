#include "shell/PidlHistory.h"

#include "framework/Exceptions.h"

namespace shell {

TPidlHistory::~TPidlHistory()
{
    for (PItemIDList entry : m_entries)
        IDListFree(entry);
}

bool TPidlHistory::Add(PItemIDList list)
{
    if (!list)
        return false;
    const bool hasCurrent = m_currentIndex >= 0 && m_currentIndex < Count();
    if (hasCurrent && IDListEqual(list, m_entries[m_currentIndex]))
        return false;
    // Navigating somewhere new from the middle of the history forgets the
    // forward part, newest first.
    for (int i = Count() - 1; i > m_currentIndex && i >= 0; --i)
        IDListFree(m_entries.takeAt(i));
    m_entries.append(list);
    m_currentIndex = Count() - 1;
    return true;
}

void TPidlHistory::Delete(int index)
{
    PItemIDList entry = const_cast<PItemIDList>(Items(index));
    m_entries.removeAt(index);
    IDListFree(entry);
    // Keep pointing at the same folder; Current() must never land past the
    // end because an older entry went away.
    if (index < m_currentIndex)
        --m_currentIndex;
    if (m_currentIndex >= Count())
        m_currentIndex = qMax(0, Count() - 1);
}

void TPidlHistory::Forward(int n)
{
    for (int i = 0; i < n; ++i) {
        if (m_currentIndex >= Count() - 1)
            break;
        ++m_currentIndex;
    }
}

void TPidlHistory::Back(int n)
{
    for (int i = 0; i < n; ++i) {
        if (m_currentIndex <= 0)
            break;
        --m_currentIndex;
    }
}

void TPidlHistory::Clear()
{
    for (PItemIDList entry : m_entries)
        IDListFree(entry);
    m_entries.clear();
    m_currentIndex = 0;
}

PCItemIDList TPidlHistory::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw framework::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_entries[index];
}

}  // namespace shell
