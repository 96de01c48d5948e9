#pragma once

#include "shell/IdList.h"

#include <QList>

namespace shell {

// The back/forward history of a shell view: absolute identifier lists owned
// by the history, and the index of the current one. Recording a folder
// after moving back cuts off the forward part. Not thread-safe.
class TPidlHistory {
public:
    TPidlHistory() = default;
    virtual ~TPidlHistory();
    TPidlHistory(const TPidlHistory&) = delete;
    TPidlHistory& operator=(const TPidlHistory&) = delete;

    // Records `list` as the newest entry and makes it current; the history
    // then owns it and true is returned. A list equal to the current entry
    // (IDListEqual) is not recorded and not taken: false, and the caller
    // still owns it. None is ignored (false).
    virtual bool Add(PItemIDList list);
    // Releases the entry at `index` and removes it (EListError when there
    // is none). The current entry stays current when it is not the one
    // removed; otherwise its successor (or the new last entry) is.
    virtual void Delete(int index);
    // Up to n steps towards the newest / oldest entry, stopping at the end.
    virtual void Forward(int n = 1);
    virtual void Back(int n = 1);
    // Releases every entry; CurrentIndex becomes 0.
    void Clear();

    int Count() const { return int(m_entries.size()); }
    // The entry at `index`, still owned by the history (EListError when
    // there is none).
    PCItemIDList Items(int index) const;
    // The current entry (EListError on an empty history: test Count first).
    PCItemIDList Current() const { return Items(m_currentIndex); }
    int CurrentIndex() const { return m_currentIndex; }
    void SetCurrentIndex(int index) { m_currentIndex = index; }
    bool CanGoBack() const { return m_currentIndex > 0; }
    bool CanGoForward() const { return m_currentIndex < Count() - 1; }

private:
    QList<PItemIDList> m_entries;
    int m_currentIndex = 0;
};

}  // namespace shell
