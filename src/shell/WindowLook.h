#pragma once

class QAbstractItemView;
class QFont;
class QTreeView;
class QWidget;

namespace shell {

// Window and look helpers. User-interface thread only.

// The program's main window: none without a QApplication; otherwise the
// first visible top-level main window, else the active window, else the
// first top-level window that is no dialog or popup (Qt has no hidden
// application window to fall back on).
QWidget* MainWindowHandle();
// Sets `font` to the font the platform uses for item captions in views
// (the icon-title font); unchanged without a QApplication.
void IconTitleFont(QFont& font);
// The look of the file manager's views: whole rows selected and hot-tracking
// (hover highlight) on. Qt double-buffers every widget already. Pass a list
// control's details tree here as well: it is a list.
void ApplyExplorerTheme(QAbstractItemView* listView);
// For a tree: hot-tracking on and expanding animated, the nearest Qt has to
// the fading expand buttons (Qt's styles draw arrows, not branch lines).
void ApplyExplorerTheme(QTreeView* treeView);

}  // namespace shell
