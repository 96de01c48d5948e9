// The shell's context menu merged with the application's popup, shown as
// one QMenu. The platform's menus are plain entry lists (docs/platform.md,
// "TShellBrowser commands"): each entry becomes a QAction that carries its
// command id, placed among the application's own actions.
#include "shell/ShellBrowser.h"

#include "shell/PathHelpers.h"
#include "shell/ShellBrowserCommands_p.h"
#include "shell/ShellState.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>
#include <memory>

#include <cerrno>

namespace shell {

using namespace platform;

namespace {

// The highest command id a shell entry may take; ids start at 1, so 0
// never names an entry.
constexpr int kLastShellCommand = 255;

// Puts the application's items into `into`. Actions are shared (an action
// may sit in several menus, its handler runs whichever shows it); each
// submenu gets a new menu of its own, so the shell's entries can go into it
// without changing the application's menu. Returns what stands for
// `insertionItem` in the copy.
QAction* copyItems(QMenu& from, QMenu& into, QAction* insertionItem)
{
    QAction* standIn = nullptr;
    for (QAction* action : from.actions()) {
        QMenu* sub = action->menu();
        if (!sub) {
            into.addAction(action);
            if (action == insertionItem)
                standIn = action;
            continue;
        }
        QMenu* copy = into.addMenu(action->icon(), action->text());
        copy->setObjectName(sub->objectName());
        copy->setToolTipsVisible(sub->toolTipsVisible());
        QAction* copyAction = copy->menuAction();
        copyAction->setObjectName(action->objectName());
        copyAction->setEnabled(action->isEnabled());
        copyAction->setVisible(action->isVisible());
        copyAction->setStatusTip(action->statusTip());
        copyAction->setToolTip(action->toolTip());
        copyAction->setFont(action->font());
        // The application prepares its submenu when it opens.
        QObject::connect(copy, &QMenu::aboutToShow, sub, &QMenu::aboutToShow);
        if (action == insertionItem)
            standIn = copyAction;
        if (QAction* inner = copyItems(*sub, *copy, insertionItem))
            standIn = inner;
    }
    if (from.defaultAction() && from.defaultAction()->menu() == nullptr)
        into.setDefaultAction(from.defaultAction());
    return standIn;
}

// The menu (the popup or one of its submenus) that holds `item`; none when
// it holds it nowhere.
QMenu* menuHolding(QMenu* menu, QAction* item)
{
    const QList<QAction*> actions = menu->actions();
    if (actions.contains(item))
        return menu;
    for (QAction* action : actions)
        if (QMenu* sub = action->menu())
            if (QMenu* found = menuHolding(sub, item))
                return found;
    return nullptr;
}

void collectActions(QMenu* menu, QList<QAction*>& into)
{
    for (QAction* action : menu->actions()) {
        into << action;
        if (QMenu* sub = action->menu())
            collectActions(sub, into);
    }
}

// Closes the menu and its open submenus. Bounded: a popup that refuses to
// close must not hold the caller in a loop.
void closeOpenPopups()
{
    for (int i = 0; i < 16; ++i) {
        QWidget* open = QApplication::activePopupWidget();
        if (!open)
            return;
        open->close();
    }
}

// Shows the popup and answers the action chosen in it. An action counts as
// chosen when it is triggered while the menu is open, however that happens
// (mouse, keyboard, or an accessibility client's "press" that never passes
// through the menu's own event loop).
QAction* execMenu(QMenu* popup, const QPoint& point, const QSet<QAction*>& shellActions)
{
    QObject watch;
    QAction* triggered = nullptr;
    QList<QAction*> actions;
    collectActions(popup, actions);
    for (QAction* action : std::as_const(actions)) {
        QObject::connect(action, &QAction::triggered, &watch, [&triggered, action, &shellActions] {
            triggered = action;
            // A shell entry triggered from outside the menu's loop still ends
            // the menu, as a click would.
            if (shellActions.contains(action))
                closeOpenPopups();
        });
    }
    QAction* chosen = popup->exec(point);
    return chosen ? chosen : triggered;
}

}  // namespace

void TShellBrowser::ShowContextMenu(const QPoint& point, QMenu* popupMenu, QString& verb, QAction* insertionItem)
{
    verb.clear();
    m_deletedPaths.clear();
    m_commandOutcome = {};
    struct Done {
        QStringList& list;
        ~Done() { list.clear(); }
    } done{m_multiObjects};

    const QStringList targets = commandPaths();
    if (popupMenu)
        emit popupMenu->aboutToShow();

    QMenu menu(qobject_cast<QWidget*>(parent()));
    QAction* insertion = insertionItem;
    if (popupMenu) {
        menu.setToolTipsVisible(popupMenu->toolTipsVisible());
        insertion = copyItems(*popupMenu, menu, insertionItem);
    }
    const QStringList existedBefore = existingPaths(targets);
    TrackShellMenu(&menu, point, verb, insertion);
    if (verb == ErrorVerb() && popupMenu)
        popupMenu->exec(point);
    if (isDeleteVerb(verb) && !noteDeleted(existedBefore))
        verb.clear();
}

void TShellBrowser::TrackShellMenu(QMenu* popup, const QPoint& point, QString& verb, QAction* insertionItem)
{
    verb.clear();
    WaitCursor wait;
    struct Done {
        TShellBrowser* browser;
        ~Done()
        {
            browser->m_contextMenu.reset();
            browser->m_trackedMenu.clear();
            browser->m_multiObjects.clear();
        }
    } done{this};

    if (!popup) {
        verb = ErrorVerb();
        return;
    }
    const bool multiFolder =
        m_multiObjects.size() >= 2 && IsAbsolutePath(m_multiObjects.first()) && IsVistaOrLater;
    const RefPtr<ContextMenu> menu =
        multiFolder ? MultiFolderMenu() : queryInterface<ContextMenu>(UIObjectOf(IID_IContextMenu));
    if (!menu) {
        verb = ErrorVerb();
        return;
    }
    m_contextMenu = menu;
    m_trackedMenu = popup;

    std::uint32_t flags = CMF_EXPLORE;
    if (OnRename)
        flags |= CMF_CANRENAME;
    // The Shift state as of the last input event, which is what opened the menu.
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
        flags |= CMF_EXTENDEDVERBS;
    std::vector<ContextMenuEntry> entries;
    if (queryMenu(*menu, entries, -1, 1, kLastShellCommand, flags) != 0) {
        verb = ErrorVerb();
        return;
    }

    // The entries live only while the menu is shown, also in a popup the
    // caller keeps.
    QObject entryOwner;
    QMenu* target = insertionItem ? menuHolding(popup, insertionItem) : popup;
    if (!target)
        target = popup;
    const QList<QAction*> present = target->actions();
    QAction* before = nullptr;
    if (m_showContextMenuOnTop)
        before = present.value(0, nullptr);
    else if (insertionItem && target->actions().contains(insertionItem))
        before = present.value(present.indexOf(insertionItem) + 1, nullptr);
    QSet<QAction*> shellActions;
    QList<QAction*> added;
    std::vector<std::unique_ptr<QMenu>> submenus;
    for (const ContextMenuEntry& entry : entries) {
        auto* action = new QAction(entry.caption, &entryOwner);
        if (entry.separator) {
            action->setSeparator(true);
        } else {
            action->setData(entry.commandId);
            action->setObjectName(entry.verb);
            action->setEnabled(entry.enabled);
            // The hint the status bar shows for the highlighted entry.
            action->setStatusTip(entry.helpText);
            shellActions.insert(action);
        }
        if (entry.submenu.isEmpty()) {
            added << action;
            continue;
        }
        const auto named = std::find_if(submenus.begin(), submenus.end(), [&](const std::unique_ptr<QMenu>& sub) {
            return sub->title() == entry.submenu;
        });
        QMenu* sub = named != submenus.end() ? named->get() : nullptr;
        if (!sub) {
            submenus.push_back(std::make_unique<QMenu>(entry.submenu));
            sub = submenus.back().get();
            added << sub->menuAction();
        }
        sub->addAction(action);
    }
    target->insertActions(before, added);
    // The shell's default is shown as such unless the application named its own.
    QPointer<QMenu> markedDefault;
    if (!target->defaultAction()) {
        for (const ContextMenuEntry& entry : entries)
            if (entry.isDefault)
                for (QAction* action : std::as_const(added))
                    if (!action->isSeparator() && action->data().toInt() == entry.commandId)
                        target->setDefaultAction(action);
        if (target->defaultAction())
            markedDefault = target;
    }

    wait.release();
    QAction* chosen = execMenu(popup, point, shellActions);
    // The entries go with this call; a popup the caller keeps must not name one.
    if (markedDefault)
        markedDefault->setDefaultAction(nullptr);
    // An application item ran its own handler when it was triggered.
    if (!chosen || !shellActions.contains(chosen))
        return;
    runChosenCommand(*menu, chosen->data().toInt() - 1, verb, multiFolder, flags);
}

void TShellBrowser::runChosenCommand(ContextMenu& menu, int commandOffset, QString& verb, bool multiFolder,
                                     std::uint32_t flags)
{
    QString name;
    if (menu.getCommandString(commandOffset, GCS_VERBA, name) == 0)
        verb = name;
    const QStringList paths = commandPaths();
    if (!allowedByBeforeShellCommand(verb, paths)) {
        verb.clear();
        return;
    }
    bool execute = true;
    if (OnContextMenuSelect)
        OnContextMenuSelect(this, verb, execute);
    if (!execute || (m_readOnly && refusedWhenReadOnly(verb))) {
        verb.clear();
        return;
    }
    if (sameVerb(verb, "rename") && OnRename) {
        OnRename(this);
        return;
    }
    if (sameVerb(verb, "open") && m_multiObjects.size() > 1 && IsAbsolutePath(m_multiObjects.first())) {
        if (OpenEach(paths).isEmpty())
            verb.clear();
        return;
    }
    InvokeCommandInfo info;
    info.commandOffset = commandOffset;
    info.owner = OwnerWindow(true);
    info.flags = flags;
    // Objects of several folders have no one working folder.
    if (!multiFolder) {
        const QString folder = Folder();
        if (!folder.isEmpty() && folder.size() < 260)
            info.directory = folder;
    }
    if (menu.invokeCommand(info, &m_commandOutcome) != 0)
        verb.clear();
}

}  // namespace shell
