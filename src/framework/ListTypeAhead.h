#pragma once

#include <QString>

// What the user has typed into a list for type-ahead: the keys of one burst
// (a pause of more than a second starts a new search), and whether the
// burst is one letter pressed again and again, which steps through the
// items that begin with that letter instead of looking for "aaa". Plain
// value, any thread, no failures.
namespace framework {

class TypeAheadBuffer {
public:
    static constexpr qint64 kResetAfterMs = 1000;

    struct Search {
        QString prefix;
        // Look after the focused item (stepping through one letter's items)
        // rather than from the top.
        bool next = false;
    };

    // Adds what one key press typed at time nowMs (any monotonic clock).
    Search type(const QString& typed, qint64 nowMs);
    void reset() { m_text.clear(); }
    // Whether a search is still going on at nowMs: the last key came less
    // than the reset time ago, so the next key would add to it.
    bool pending(qint64 nowMs) const
    {
        return !m_text.isEmpty() && nowMs >= m_lastMs && nowMs - m_lastMs <= kResetAfterMs;
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
    qint64 m_lastMs = 0;
};

}  // namespace framework
