#pragma once

// TVtIdListArray: one absolute identifier list seen as its levels. It does
// not own the list it views; it owns only the last list it handed out,
// which it frees when it hands out the next one and when it goes, so a
// caller copies a result it wants to keep. Any thread, one at a time.
// Never raises: out-of-range requests answer none.

#include "dialog/common/VtShellUtils.h"

namespace dialog {

class TVtIdListArray {
public:
    explicit TVtIdListArray(PCItemIDList list = nullptr) : m_list(list) {}
    ~TVtIdListArray();
    TVtIdListArray(const TVtIdListArray&) = delete;
    TVtIdListArray& operator=(const TVtIdListArray&) = delete;

    void SetIdList(PCItemIDList list) { m_list = list; }
    PCItemIDList IdList() const { return m_list; }
    // Number of levels: 0 for the desktop and for none.
    int Count() const { return shell::IDListCount(m_list); }
    // The first Count - n levels: Ancestor(1) is the parent, Ancestor(Count)
    // the desktop; none when n > Count, n < 0 or nothing is viewed.
    PCItemIDList Ancestor(int n);
    // Level i alone as a one-item list; for the desktop Item(0) is the
    // empty list; none out of range.
    PCItemIDList Item(int i);

private:
    PCItemIDList handOut(PItemIDList list);

    PCItemIDList m_list;
    PItemIDList m_handedOut = nullptr;
};

}  // namespace dialog
