/*
 * Gets context menus from namespace folders, either for chosen items or for a folder's background,
 * and runs their commands. Commands are numbered from kFirstShellCommand, and a chosen id becomes
 * an offset for invokeCommand. RunContextMenu builds a QMenu from the entries, and a chooser set
 * by SetMenuChooser can pick an entry in place of exec.
 */
#include "dialog/common/VtShellVerbs.h"

#include "framework/ErrorBox.h"

#include <QAction>
#include <QMenu>

namespace dialog {

using platform::ContextMenu;
using platform::RefPtr;

RefPtr<ContextMenu> ItemsContextMenu(const ShellFolderPtr& folder, const std::vector<PCItemIDList>& children,
                                     QWidget* owner)
{
    const auto source = platform::queryInterface<platform::ShellUIObjectSource>(folder);
    // A folder without a UI-object source, or an empty selection, gives no menu.
    if (!source || children.empty())
        return {};
    RefPtr<platform::RefCounted> object;
    // A nonzero answer means no menu; otherwise the object is asked for the ContextMenu interface.
    if (source->uiObjectOf(owner, children, platform::IID_IContextMenu, object) != 0)
        return {};
    return platform::queryInterface<ContextMenu>(object);
}

RefPtr<ContextMenu> FolderBackgroundMenu(const ShellFolderPtr& folder, QWidget* owner)
{
    const auto source = platform::queryInterface<platform::ShellBackgroundMenuSource>(folder);
    RefPtr<ContextMenu> menu;
    if (!source || source->backgroundMenu(owner, menu) != 0)
        return {};
    return menu;
}

int InvokeVerb(const RefPtr<ContextMenu>& menu, const QString& verb, QWidget* owner,
               platform::ContextMenuOutcome* outcome)
{
    if (!menu)
        return EINVAL;
    platform::InvokeCommandInfo info;
    info.verb = verb;
    info.owner = owner;
    // The verb is passed by its text, so no entries are queried first; no menu answers EINVAL.
    return menu->invokeCommand(info, outcome);
}

int InvokeDefaultCommand(const RefPtr<ContextMenu>& menu, QWidget* owner, platform::ContextMenuOutcome* outcome)
{
    if (!menu)
        return EINVAL;
    std::vector<platform::ContextMenuEntry> entries;
    int used = 0;
    // Only default entries are requested, and the first one that is not a separator runs. Example:
    // id kFirstShellCommand + 3 gives offset 3. If there is no such entry, the answer is EINVAL.
    if (const int error = menu->queryContextMenu(entries, -1, kFirstShellCommand, kLastShellCommand,
                                                 platform::CMF_DEFAULTONLY | platform::CMF_EXPLORE, used))
        return error;
    for (const auto& entry : entries) {
        if (entry.isDefault && !entry.separator) {
            platform::InvokeCommandInfo info;
            info.commandOffset = entry.commandId - kFirstShellCommand;
            info.owner = owner;
            return menu->invokeCommand(info, outcome);
        }
    }
    return EINVAL;
}

namespace {

MenuChooser& chooser()
{
    static MenuChooser current;
    return current;
}

}  // namespace

MenuChooser SetMenuChooser(MenuChooser next)
{
    // The previous chooser is returned so a caller can put it back later.
    return std::exchange(chooser(), std::move(next));
}

int RunContextMenu(const RefPtr<ContextMenu>& menu, std::uint32_t flags, QWidget* owner, const QPoint& globalPos,
                   QString& verb, platform::ContextMenuOutcome* outcome, const MenuHint& hint)
{
    // Cleared first, so every early return leaves it empty.
    verb.clear();
    if (!menu)
        return EINVAL;
    std::vector<platform::ContextMenuEntry> entries;
    int used = 0;
    if (const int error = menu->queryContextMenu(entries, -1, kFirstShellCommand, kLastShellCommand, flags, used))
        return error;
    QMenu popup(owner);
    // Entries name their submenu by title: the first entry with that title adds the submenu, later
    // ones reuse it, and an empty title means the top menu.
    auto menuOf = [&popup](const QString& submenu) -> QMenu* {
        if (submenu.isEmpty())
            return &popup;
        for (QAction* action : popup.actions())
            if (action->menu() && action->menu()->title() == submenu)
                return action->menu();
        return popup.addMenu(submenu);
    };
    for (const auto& entry : entries) {
        QMenu* into = menuOf(entry.submenu);
        if (entry.separator) {
            into->addSeparator();
            continue;
        }
        QAction* action = into->addAction(entry.caption);
        // The command id is stored on the action so the chosen action maps back to it.
        action->setData(entry.commandId);
        action->setEnabled(entry.enabled);
        action->setStatusTip(entry.helpText);
        if (entry.isDefault) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        if (hint)
            QObject::connect(action, &QAction::hovered, &popup, [&hint, action] {
                framework::guarded([&] { hint(action->statusTip()); });
            });
    }
    int chosen = 0;
    // When a chooser is set it answers the command id itself and exec is not called; a dismissed
    // menu leaves 0.
    if (chooser()) {
        chosen = chooser()(popup, globalPos);
    } else if (QAction* action = popup.exec(globalPos)) {
        chosen = action->data().toInt();
    }
    // Called with empty text once the menu closes, so the last hovered help text does not stay.
    if (hint)
        hint(QString());
    // Ids below kFirstShellCommand, 0 included, run nothing and answer 0.
    if (chosen < kFirstShellCommand)
        return 0;
    const int offset = chosen - kFirstShellCommand;
    menu->getCommandString(offset, platform::GCS_VERBW, verb);
    platform::InvokeCommandInfo info;
    info.commandOffset = offset;
    info.owner = owner;
    info.flags = flags;
    // Renaming is the caller's: it edits in place.
    if (verb.compare(QLatin1String("rename"), Qt::CaseInsensitive) == 0)
        return 0;
    return menu->invokeCommand(info, outcome);
}

}  // namespace dialog
