// Keyboard and mouse of TZavShellList: the command keys, opening by double
// click, the item context menu and the start of a drag. Characters that are
// no command go on to the framework's type-ahead. Nothing acts while a
// caption is being edited: the editor has the keys then.
#include "controls/list/ShellList.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace controls {

using namespace shell;

// Marks the view with a dynamic property, so a second call for the same view installs no second
// filter. It then makes this list the view's event filter.
void TZavShellList::HookCommandView(QAbstractItemView* view)
{
    if (!view || view->property("zavCommandsHooked").toBool())
        return;
    view->setProperty("zavCommandsHooked", true);
    // Key and context-menu events reach the view itself, mouse events its
    // viewport (which the base already filters).
    view->installEventFilter(this);
    // With this policy the view sends a QContextMenuEvent instead of a signal, so the menu request
    // passes through the filter like any other event.
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
}

// The watched object is either the view itself, which gets keys and context menus, or its
// viewport, which gets the mouse. Returning true takes the event from the view; returning false
// leaves it to the view.
bool TZavShellList::CommandEvent(QObject* watched, QEvent* event)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(watched)) {
        if (event->type() == QEvent::KeyPress)
            return KeyPressed(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease) {
            // Check boxes follow the key's release, so a held Space does not
            // flip them back and forth.
            auto* key = static_cast<QKeyEvent*>(event);
            // A release that is not Space, an auto-repeat, one during editing, or one with no hub
            // or no check boxes goes back to the view untouched.
            if (key->key() != Qt::Key_Space || key->isAutoRepeat() || isEditing() || !ShellLink() || !Checkboxes())
                return false;
            // Each selected item is toggled by itself. The cast assumes every item of this list is
            // a checkable item.
            for (framework::ListItem* selected : selectedItems())
                ToggleCheck(*static_cast<TZavCheckableListItem*>(selected));
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            // The menu is shown here, and true keeps the view from handling the same request
            // again.
            ContextMenuAsked(view, static_cast<QContextMenuEvent*>(event));
            return true;
        }
        return false;
    }
    auto* viewport = qobject_cast<QWidget*>(watched);
    // Anything that is not the viewport of an item view is passed through.
    auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    if (!view)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view->indexAt(mouse->position().toPoint());
        // Only a left or right press on an item arms the drag. A press on empty space leaves
        // m_pressed false, so the view's rubber-band selection still works there.
        m_pressed = index.isValid() && (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton);
        m_pressPos = mouse->position().toPoint();
        // The press still reaches the view, which selects and focuses the item as usual.
        return false;
    }
    case QEvent::MouseButtonRelease:
        // After the release, moves belong to the view again.
        m_pressed = false;
        return false;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // MaybeStartDrag gets each move first, and true means a drag took over.
        if (MaybeStartDrag(mouse))
            return true;
        // From a press on an item until the drag starts, the moves are the
        // drag's: the view's own drag-select would cut a multi-selection
        // down to the item under the mouse.
        return m_pressed && OleDragDrop() && !isEditing() && (mouse->buttons() & (Qt::LeftButton | Qt::RightButton));
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || isEditing())
            return false;
        // A double-click handler replaces the default opening entirely.
        if (OnDblClick) {
            OnDblClick(this);
            return true;
        }
        const QModelIndex index = view->indexAt(mouse->position().toPoint());
        // Only a double-click on the item that SelectedItem returns opens it. A click on empty
        // space or on another row goes to the view.
        if (!index.isValid() || ShellItem(index.row()) != SelectedItem())
            return false;
        InvokeCommandOnSelected(QStringLiteral("default"));
        return true;
    }
    case QEvent::ContextMenu:
        ContextMenuAsked(view, static_cast<QContextMenuEvent*>(event));
        return true;
    default:
        return false;
    }
}

bool TZavShellList::KeyPressed(QKeyEvent* event)
{
    if (isEditing())
        return false;
    // Only these four modifiers count. Enter on the keypad carries the keypad flag, and without
    // the mask Alt+Enter there would fail the altOnly test.
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool alt = held & Qt::AltModifier;
    const bool ctrl = held & Qt::ControlModifier;
    const bool shift = held & Qt::ShiftModifier;
    // Alt alone: Alt+Shift+Left, for example, is left to the view.
    const bool altOnly = held == Qt::AltModifier;
    TZavShellLink* hub = ShellLink();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        InvokeCommandOnSelected(alt ? QStringLiteral("properties") : QStringLiteral("default"));
        return true;
    case Qt::Key_Backspace:
        // The key is taken even when the hub forbids the parent folder, so type-ahead never gets
        // it.
        if (!hub || hub->ParentFolderAllowed())
            GoUp();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Plain Left and Right go back to the view, which moves the current item.
        if (!altOnly)
            return false;
        MoveInHistory(event->key() == Qt::Key_Left ? -1 : 1);
        return true;
    case Qt::Key_Up:
        if (!altOnly)
            return false;
        GoUp();
        return true;
    case Qt::Key_Delete:
        // Shift deletes permanently, as the shell's extended verb does.
        if (!ReadOnly())
            InvokeCommandOnSelected(shift ? QStringLiteral("deletepermanently") : QStringLiteral("delete"));
        // In a read-only list the key is swallowed without acting.
        return true;
    case Qt::Key_A:
        // Without Ctrl the letter goes on to type-ahead. Ctrl+Shift+A also selects all, because
        // only Ctrl is tested.
        if (!ctrl)
            return false;
        SelectAllItems();
        return true;
    case Qt::Key_C:
        if (!ctrl)
            return false;
        InvokeCommandOnSelected(QStringLiteral("copy"));
        return true;
    case Qt::Key_V:
        if (!ctrl)
            return false;
        if (!ReadOnly())
            InvokeCommandOnFolder(QStringLiteral("paste"));
        return true;
    case Qt::Key_X:
        if (!ctrl)
            return false;
        if (!ReadOnly())
            InvokeCommandOnSelected(QStringLiteral("cut"));
        return true;
    case Qt::Key_F2:
        if (selectedCount() > 0)
            InvokeCommandOnSelected(QStringLiteral("rename"));
        return true;
    case Qt::Key_F5:
        // The list reloads itself first, and then the hub is told with this list as the sender.
        FullRefresh();
        if (hub)
            hub->NotifyFullRefresh(this);
        return true;
    case Qt::Key_F10:
        // Shift+F10 acts like the Menu key, while plain F10 goes to the view.
        if (!shift)
            return false;
        [[fallthrough]];
    case Qt::Key_Menu:
        // A selected item gets the shell menu below its bottom-right corner, or at (1,1) of the
        // list when its rectangle is empty. With a selection but no shell menu, the key is only
        // swallowed.
        if (ShellContextMenu() && SelectedItem()) {
            QString verb;
            const QRect rect = itemRect(SelectedItem());
            ShowItemContextMenu(mapToGlobal(rect.isEmpty() ? QPoint(1, 1) : rect.bottomRight()), verb);
        } else if (!SelectedItem()) {
            ShowBackgroundMenu(mapToGlobal(QPoint(1, 1)));
        }
        return true;
    default:
        return false;
    }
}

void TZavShellList::ContextMenuAsked(QAbstractItemView* view, QContextMenuEvent* event)
{
    TZavShellListItem* target = nullptr;
    QPoint global = event->globalPos();
    // A keyboard request targets the selected item. A mouse request targets the item under the
    // pointer.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        target = SelectedItem();
        const QRect rect = target ? itemRect(target) : QRect();
        global = mapToGlobal(rect.isEmpty() ? QPoint(1, 1) : rect.bottomRight());
    } else {
        const QPoint inViewport = view->viewport()->mapFromGlobal(event->globalPos());
        if (!view->viewport()->rect().contains(inViewport))
            return;  // the column header has its own menu
        const QModelIndex index = view->indexAt(inViewport);
        target = index.isValid() ? ShellItem(index.row()) : nullptr;
        // A right-click on an unselected item makes it current first, so the menu acts on it. A
        // click on an item already selected keeps a multi-selection whole.
        if (target && !target->isSelected())
            makeCurrent(target);
    }
    if (target) {
        QString verb;
        // The shell's menu comes first, then the list's own PopupMenu, then nothing.
        if (ShellContextMenu())
            ShowItemContextMenu(global, verb);
        else if (PopupMenu)
            PopupMenu->exec(global);
        return;
    }
    // Also reached from the keyboard when nothing is selected.
    ShowBackgroundMenu(global);
}

}  // namespace controls
