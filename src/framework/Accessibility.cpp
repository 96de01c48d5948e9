/*
 * Registers an accessibility factory that adds two interfaces Qt does not make itself.
 * ApplicationAccessible lists each shown popup menu after the application's own children, so
 * child, childCount and indexOfChild share one numbering: windows first, then menus in window
 * order. MenuEntryAccessible stands for an action held by a menu. It looks up its menu on every
 * call, so it follows the action to whichever holding menu is shown. Its press action runs on a
 * later turn of the event loop by sending Enter to that menu. installAccessibility registers the
 * factory at most once per process.
 */
#include "framework/Accessibility.h"

#include "framework/ErrorBox.h"

#include <QAccessibleActionInterface>
#include <QAccessibleObject>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <mutex>

namespace framework {

namespace {

// The shown popup menus, in the order their windows were made.
QList<QMenu*> openMenus()
{
    QList<QMenu*> menus;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // Only visible windows of popup type count, and of those only the ones whose accessible
        // root wraps a QMenu.
        if (window->type() != Qt::Popup || !window->isVisible())
            continue;
        QAccessibleInterface* root = window->accessibleRoot();
        if (auto* menu = root ? qobject_cast<QMenu*>(root->object()) : nullptr)
            menus << menu;
    }
    return menus;
}

class ApplicationAccessible : public QAccessibleApplication {
public:
    // The menu list is read again on every call, so the count follows menus as they open and
    // close.
    int childCount() const override { return QAccessibleApplication::childCount() + int(openMenus().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QMenu*> menus = openMenus();
        // Menu indices follow the windows' own: with 3 windows, index 4 becomes menus[1], and an
        // index past the last menu gives nullptr.
        index -= windows;
        return index < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int own = QAccessibleApplication::indexOfChild(child);
        // The base class answers first; a null child or one it already knows gets that answer
        // unchanged.
        if (own >= 0 || !child)
            return own;
        const int menu = int(openMenus().indexOf(qobject_cast<QMenu*>(child->object())));
        // Mirrors child(): a menu's index is the window count plus its place in openMenus(), and
        // anything else is -1.
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + menu;
    }
};

// An entry of a popup menu. The menu's own interface asks for the entry of
// each action and keeps the entries in the action order.
class MenuEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // A QPointer, so the entry turns invalid instead of dangling once the action is deleted.
    explicit MenuEntryAccessible(QAction* action) : m_action(action) {}

    bool isValid() const override { return m_action && menu(); }
    QObject* object() const override { return m_action; }
    QWindow* window() const override
    {
        QMenu* m = menu();
        return m ? m->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu()); }
    // An entry has one child, the submenu's interface, only when its action opens a submenu.
    int childCount() const override { return m_action && m_action->menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && childCount() ? QAccessible::queryAccessibleInterface(m_action->menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && childCount() && child->object() == m_action->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!m_action)
            return {};
        switch (t) {
        case QAccessible::Name: {
            QString name = m_action->text();
            // "&Open" reads "Open"; "&&" is a literal ampersand.
            name.replace(QLatin1String("&&"), QStringLiteral("\u0001"));
            name.remove(QLatin1Char('&'));
            name.replace(QChar(1), QLatin1Char('&'));
            return name;
        }
        case QAccessible::Description:
            // The tooltip is given only when it differs from the text stripped of every '&', so a
            // tooltip that repeats the name is not read twice.
            return m_action->toolTip() != m_action->text().remove(QLatin1Char('&')) ? m_action->toolTip() : QString();
        case QAccessible::Help:
            return m_action->statusTip();
        case QAccessible::Accelerator:
            return m_action->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        QMenu* m = menu();
        if (!m || !m->isVisible())
            return {};
        const QRect r = m->actionGeometry(m_action);
        // actionGeometry is in the menu's coordinates and is mapped to screen coordinates; an
        // empty geometry gives an empty rectangle.
        return r.isEmpty() ? QRect() : QRect(m->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override
    {
        return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        QMenu* m = menu();
        if (!m_action || !m)
            return s;
        if (!m->isVisible() || !m_action->isVisible())
            s.invisible = true;
        if (!m_action->isEnabled())
            s.disabled = true;
        else
            s.focusable = true;
        // The menu's active action is the highlighted entry, so it counts as both focused and
        // hot-tracked.
        if (m->activeAction() == m_action)
            s.focused = s.hotTracked = true;
        if (m_action->isCheckable()) {
            s.checkable = true;
            s.checked = m_action->isChecked();
        }
        if (m_action->menu())
            s.hasPopup = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!m_action || m_action->isSeparator() || !m_action->isEnabled())
            return {};
        // A submenu entry offers only show-menu and any other entry only press; separators and
        // disabled entries offer nothing, so doAction ignores them.
        return {m_action->menu() ? showMenuAction() : pressAction()};
    }

    void doAction(const QString& name) override
    {
        if (!actionNames().contains(name))
            return;
        // Both are held weakly because either may be deleted before the queued call runs; the menu
        // is also the timer's context, so the call is dropped if the menu goes first.
        QPointer<QMenu> target = menu();
        QPointer<QAction> action = m_action;
        QTimer::singleShot(0, target, [target, action] {
            guarded([&] {
                if (!target || !action || !action->isEnabled())
                    return;
                // A hidden menu has no exec() waiting on it, so the action is just triggered.
                if (!target->isVisible()) {
                    action->trigger();
                    return;
                }
                // Enter on the entry: the menu closes (with the menus that
                // opened it) and its exec() answers this action.
                target->setActiveAction(action);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &enter);
            });
        });
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The menu the entry is shown in: the shown one of the menus that hold
    // the action, else the first.
    QMenu* menu() const
    {
        if (!m_action)
            return nullptr;
        QMenu* first = nullptr;
        // Only QMenu holders count; any other object the action is associated with is skipped.
        for (QObject* holder : m_action->associatedObjects()) {
            auto* m = qobject_cast<QMenu*>(holder);
            if (!m)
                continue;
            if (m->isVisible())
                return m;
            if (!first)
                first = m;
        }
        return first;
    }

    QPointer<QAction> m_action;
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    // The application interface is replaced only for a widget application's instance object.
    if (object && object == QCoreApplication::instance() && qobject_cast<QApplication*>(object))
        return new ApplicationAccessible;
    if (auto* action = qobject_cast<QAction*>(object)) {
        // An action gets an entry interface only when at least one of its holders is a QMenu;
        // every other object gets nullptr, so Qt uses its own interface.
        for (QObject* holder : action->associatedObjects())
            if (qobject_cast<QMenu*>(holder))
                return new MenuEntryAccessible(action);
    }
    return nullptr;
}

}  // namespace

void installAccessibility()
{
    static std::once_flag once;
    // call_once makes later calls do nothing, including calls from other threads.
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

}  // namespace framework
