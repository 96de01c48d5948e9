#pragma once

// Internal to the commands of TShellBrowser; not part of the engine's API.
// User-interface thread only, like the commands.

#include "platform/uiobjects/ShellUIObjects.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace shell {

// The hourglass while the shell prepares or runs a command; restored by
// release() or at the end of the scope, whichever comes first. Nothing
// happens without a GUI application (tools, worker threads).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor() { release(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void release();

private:
    bool m_set = false;
};

// Verbs are compared without regard to case, as the shell names them.
bool sameVerb(const QString& verb, const char* name);
// "delete" and the extended "deletepermanently": both remove their targets.
bool isDeleteVerb(const QString& verb);
// The verbs a read-only browser refuses: they remove or change objects.
bool refusedWhenReadOnly(const QString& verb);
// The paths that exist now (a dangling link counts as existing).
QStringList existingPaths(const QStringList& paths);
// QueryContextMenu, where an exception thrown by the menu counts as a
// failure (EFAULT) and goes no further: the Windows rule for faults inside
// shell extensions.
int queryMenu(platform::ContextMenu& menu, std::vector<platform::ContextMenuEntry>& entries, int position,
              int first, int last, std::uint32_t flags);

}  // namespace shell
