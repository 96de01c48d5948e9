/*
 * Collects one typing burst and chooses between a prefix search and stepping through one letter's
 * items.
 */
#include "framework/ListTypeAhead.h"

namespace framework {

TypeAheadBuffer::Search TypeAheadBuffer::type(const QString& typed, qint64 nowMs)
{
    // A clock that went backwards also starts a new burst.
    if (m_text.isEmpty() || nowMs - m_lastMs > kResetAfterMs || nowMs < m_lastMs)
        m_text.clear();
    m_lastMs = nowMs;
    m_text += typed;
    const QString first = m_text.left(1);
    // "aA" gives prefix "a" with next true; "ab" gives "ab" with next false.
    bool repeated = m_text.size() > 1;
    for (qsizetype i = 1; repeated && i < m_text.size(); ++i)
        repeated = QStringView(m_text).mid(i, 1).compare(first, Qt::CaseInsensitive) == 0;
    if (repeated)
        return {first, true};
    return {m_text, false};
}

}  // namespace framework
