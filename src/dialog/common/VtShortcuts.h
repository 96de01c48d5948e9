#pragma once

// The dialog controls' process-wide shortcut table: seven key texts, each
// turned into a key once, on first use. User-interface thread. Never raises:
// a text that names no key matches nothing.

#include <QKeySequence>
#include <QString>

class QKeyEvent;

namespace dialog {

enum TVtShortcut { scSelectAll, scDelete, scCopy, scCut, scPaste, scRefresh, scRename, scShortcutCount };

// The key of a text such as "Ctrl+A", "^A", "Shift+Del", "Alt+F5", "F2".
QKeySequence ShortcutFromText(const QString& text);
QKeySequence Shortcut(TVtShortcut entry);
// Whether a key press is the entry; Delete also matches with Shift.
bool ShortcutMatches(TVtShortcut entry, const QKeyEvent& event);

}  // namespace dialog
