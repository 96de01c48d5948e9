#pragma once

// Shell verbs and context menus for the dialog's controls: the menu a
// folder offers for some of its children, the folder's own background menu
// (paste, properties), running a verb by name, and showing a menu at a
// point. User-interface thread. Failures answer errno codes.

#include "dialog/common/VtShellUtils.h"
#include "platform/uiobjects/ShellUIObjects.h"

#include <QPoint>

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace dialog {

// Command ids of shell entries start here; lower ids belong to the caller.
inline constexpr int kFirstShellCommand = 1000;
inline constexpr int kLastShellCommand = 0x7FFF;

platform::RefPtr<platform::ContextMenu> ItemsContextMenu(const ShellFolderPtr& folder,
                                                         const std::vector<PCItemIDList>& children,
                                                         QWidget* owner);
// The folder's own menu, for verbs on the folder itself ("paste").
platform::RefPtr<platform::ContextMenu> FolderBackgroundMenu(const ShellFolderPtr& folder, QWidget* owner);
int InvokeVerb(const platform::RefPtr<platform::ContextMenu>& menu, const QString& verb, QWidget* owner,
               platform::ContextMenuOutcome* outcome = nullptr);
// Runs the menu's default entry (as built with CMF_EXPLORE).
int InvokeDefaultCommand(const platform::RefPtr<platform::ContextMenu>& menu, QWidget* owner,
                         platform::ContextMenuOutcome* outcome = nullptr);

// Chooses an entry of a shown menu: the command id, 0 for none. Tests
// replace it; by default the menu runs at the point.
using MenuChooser = std::function<int(QMenu& menu, const QPoint& globalPos)>;
MenuChooser SetMenuChooser(MenuChooser chooser);
// The hint of the menu entry the mouse is on: a shell entry's help text,
// empty for anything else and when the menu closes.
using MenuHint = std::function<void(const QString& hint)>;
// Shows the menu's entries (with `flags`) and runs the chosen one: the
// verb that ran in `verb`, empty when none was chosen.
int RunContextMenu(const platform::RefPtr<platform::ContextMenu>& menu, std::uint32_t flags, QWidget* owner,
                   const QPoint& globalPos, QString& verb, platform::ContextMenuOutcome* outcome,
                   const MenuHint& hint = {});

}  // namespace dialog
