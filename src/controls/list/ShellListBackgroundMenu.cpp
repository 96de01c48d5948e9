// The background menu of TZavShellList: the application's when it set one,
// otherwise the built-in TZavBackgroundContextMenu.
#include "controls/list/BackgroundContextMenu.h"
#include "controls/list/ShellList.h"

namespace controls {

TZavBackgroundContextMenu* TZavShellList::BackgroundMenu()
{
    if (!m_backgroundMenu)
        m_backgroundMenu = new TZavBackgroundContextMenu(this);
    m_backgroundMenu->UpdateStates();
    return m_backgroundMenu;
}

void TZavShellList::ShowBackgroundMenu(const QPoint& screenPoint)
{
    if (BackgroundPopupMenu)
        BackgroundPopupMenu->exec(screenPoint);
    else
        BackgroundMenu()->exec(screenPoint);
}

}  // namespace controls
