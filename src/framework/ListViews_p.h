#pragma once

// Internal to ListView: not part of the framework's API.
//
// The Qt views of a ListView's presentations. Both hand type-ahead to the
// list (Qt's own keyboard search compares every caption through data() and
// blocks for seconds at 100,000 items) and ask the list before an editor
// opens. User-interface thread only; what they call on the list runs
// guarded.

#include "framework/ListView.h"

#include <QListView>
#include <QTreeView>

namespace framework {

class ListPresentationView : public QListView {
    Q_OBJECT
public:
    explicit ListPresentationView(ListView* owner);
    void keyboardSearch(const QString& search) override;
    bool isEditing() const { return state() == EditingState; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    ListView* m_owner;
};

class ListDetailsView : public QTreeView {
    Q_OBJECT
public:
    explicit ListDetailsView(ListView* owner);
    void keyboardSearch(const QString& search) override;
    bool isEditing() const { return state() == EditingState; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    ListView* m_owner;
};

}  // namespace framework
