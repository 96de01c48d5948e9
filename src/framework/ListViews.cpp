#include "framework/ListViews_p.h"

#include "framework/ErrorBox.h"

namespace framework {

namespace {

// Asks the list only for edits the view would start anyway: Qt calls edit()
// on every click and key press, and the handler must not run for those.
bool wantsEdit(const QAbstractItemView* view, QAbstractItemView::EditTrigger trigger)
{
    return trigger == QAbstractItemView::AllEditTriggers || (view->editTriggers() & trigger);
}

}  // namespace

ListPresentationView::ListPresentationView(ListView* owner) : QListView(owner), m_owner(owner) {}

void ListPresentationView::keyboardSearch(const QString& search)
{
    guarded([&] { m_owner->keyboardSearch(search); });
}

bool ListPresentationView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (wantsEdit(this, trigger) && !m_owner->mayEdit(index))
        return false;
    return QListView::edit(index, trigger, event);
}

ListDetailsView::ListDetailsView(ListView* owner) : QTreeView(owner), m_owner(owner) {}

void ListDetailsView::keyboardSearch(const QString& search)
{
    guarded([&] { m_owner->keyboardSearch(search); });
}

bool ListDetailsView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (wantsEdit(this, trigger) && !m_owner->mayEdit(index))
        return false;
    return QTreeView::edit(index, trigger, event);
}

}  // namespace framework
