/*
 * Views one absolute identifier list by level. Ancestor and Item clone part of the viewed list and
 * pass the clone through handOut, which frees the previous result before keeping the new one, so
 * each result lasts only until the next call.
 */
#include "dialog/common/VtIdListArray.h"

namespace dialog {

TVtIdListArray::~TVtIdListArray()
{
    shell::IDListFree(m_handedOut);
}

PCItemIDList TVtIdListArray::handOut(PItemIDList list)
{
    shell::IDListFree(m_handedOut);
    m_handedOut = list;
    return list;
}

PCItemIDList TVtIdListArray::Ancestor(int n)
{
    const int count = Count();
    if (!m_list || n < 0 || n > count)
        return nullptr;
    // With Count 3 and n 1 this clones the first 2 levels; n 0 copies the whole list.
    return handOut(shell::IDListCloneFirst(m_list, count - n));
}

PCItemIDList TVtIdListArray::Item(int i)
{
    if (!m_list)
        return nullptr;
    const int count = Count();
    if (count == 0)
        return i == 0 ? handOut(platform::idListEmpty()) : nullptr;
    if (i < 0 || i >= count)
        return nullptr;
    const platform::ItemIdList* item = m_list;
    for (int k = 0; k < i; ++k)
        item = platform::idListNext(item);
    // The one item followed by a terminator.
    platform::IdListPtr first(shell::IDListCloneFirst(item, 1));
    return handOut(first.release());
}

}  // namespace dialog
