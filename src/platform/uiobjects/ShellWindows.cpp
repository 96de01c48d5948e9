/*
 * Keeps the installed ShellWindows in one replaceable slot and routes two verb needs through it.
 * Properties go to the installed window, or back to the caller through the outcome when none is
 * installed; failure messages are dropped when nothing is installed.
 */
#include "platform/uiobjects/ShellWindows.h"

#include "platform/base/ReplaceableService.h"

namespace platform {

namespace {

ReplaceableService<ShellWindows> g_windows;

}  // namespace

std::shared_ptr<ShellWindows> shellWindows()
{
    return g_windows.get(nullptr);
}

std::shared_ptr<ShellWindows> setShellWindows(std::shared_ptr<ShellWindows> windows)
{
    return g_windows.replace(std::move(windows));
}

int showPropertiesOf(QWidget* owner, const QStringList& paths, ContextMenuOutcome& outcome)
{
    if (const std::shared_ptr<ShellWindows> windows = shellWindows()) {
        windows->showProperties(owner, paths);
        return 0;
    }
    // With no window installed, the caller's own step shows the paths, and the verb still returns
    // 0.
    outcome.request = ContextMenuRequest::ShowProperties;
    outcome.paths = paths;
    return 0;
}

void reportVerbFailure(QWidget* owner, const QString& message)
{
    if (message.isEmpty())
        return;
    if (const std::shared_ptr<ShellWindows> windows = shellWindows())
        windows->reportFailure(owner, message);
}

}  // namespace platform
