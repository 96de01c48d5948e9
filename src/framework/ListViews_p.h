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
// layout as owed, and it is done once when the page is shown. A shown view
// keeps its layout while it still holds: no row or column came, went or
// moved and the room for the items and the cells kept their size (cells
// are uniform, so changed texts or pictures never move an item).
// User-interface thread only; what they call on the list runs guarded.

#include "framework/HiddenViews_p.h"
#include "framework/ListView.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <vector>

class QMouseEvent;

namespace framework {

// The slow second click that starts editing a caption, for one view. A
// click arms it only on the item that was already the one selected and the
// focused one before the press; the editor opens once the double-click
// interval has passed with no further click, key or change of the
// selection. A click on one of several selected items, or while the user
// types to find an item, only selects: the typing would otherwise become
// the item's new name.
class SlowClickEdit {
public:
    SlowClickEdit(QAbstractItemView* view, ListView* owner, std::function<void(const QModelIndex&)> edit);
    // Before the view's own handling of the press, and after its release.
    void pressed(const QModelIndex& index, const QMouseEvent& event);
    void released(const QModelIndex& index, const QMouseEvent& event);
    void cancel();

private:
    void elapsed();

    QAbstractItemView* m_view;
    ListView* m_owner;
    std::function<void(const QModelIndex&)> m_edit;
    QTimer m_timer;
    QPersistentModelIndex m_pressed;
};

class ListPresentationView : public QListView {
    Q_OBJECT
public:
    explicit ListPresentationView(ListView* owner);
    void keyboardSearch(const QString& search) override;
    bool isEditing() const { return state() == EditingState; }
    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;
    QRect visualRect(const QModelIndex& index) const override
    {
        return hasScreenPlace(this) ? QListView::visualRect(index) : QRect();
    }
    // True while a layout waits for the page to be shown.
    bool layoutOwed() const { return m_layoutOwed; }
    // The next layout is done even if the view's size and cells stayed.
    void forgetLayout() { m_layoutStale = true; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ListView* m_owner;
    SlowClickEdit m_slowClick;
    std::vector<QMetaObject::Connection> m_watch;
    QSize m_laidOutBounds;
    QSize m_laidOutGrid;
    bool m_layoutOwed = false;
    bool m_layoutStale = true;
};

class ListDetailsView : public QTreeView {
    Q_OBJECT
public:
    explicit ListDetailsView(ListView* owner);
    void keyboardSearch(const QString& search) override;
    bool isEditing() const { return state() == EditingState; }
    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;
    QRect visualRect(const QModelIndex& index) const override
    {
        return hasScreenPlace(this) ? QTreeView::visualRect(index) : QRect();
    }
    bool layoutOwed() const { return m_layoutOwed; }
    void forgetLayout() { m_layoutStale = true; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool event(QEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ListView* m_owner;
    SlowClickEdit m_slowClick;
    std::vector<QMetaObject::Connection> m_watch;
    bool m_layoutOwed = false;
    bool m_layoutStale = true;
};

}  // namespace framework
