#pragma once

// Internal to ListView: not part of the framework's API.
//
// The Qt views of a ListView's presentations. Both hand type-ahead to the
// list (Qt's own keyboard search compares every caption through data() and
// blocks for seconds at 100,000 items) and ask the list before an editor
// opens. They draw the selected state from the list's sorted ranges (a
// binary search per row) instead of asking the selection model, which
// passes over every selected range for every painted cell. A view that is
// a hidden page of the stack lays nothing out: model changes only mark its
// layout as owed, and it is done once when the page is shown.
// User-interface thread only; what they call on the list runs guarded.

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
    void doItemsLayout() override;
    // True while a layout waits for the page to be shown.
    bool layoutOwed() const { return m_layoutOwed; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ListView* m_owner;
    bool m_layoutOwed = false;
};

class ListDetailsView : public QTreeView {
    Q_OBJECT
public:
    explicit ListDetailsView(ListView* owner);
    void keyboardSearch(const QString& search) override;
    bool isEditing() const { return state() == EditingState; }
    void doItemsLayout() override;
    bool layoutOwed() const { return m_layoutOwed; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool event(QEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ListView* m_owner;
    bool m_layoutOwed = false;
};

}  // namespace framework
