/*
 * Finds the program's main window and applies the view font and the file manager's view look
 * through Qt. Each helper leaves things as they are when the application object is not a
 * QApplication, including when there is no application object at all.
 */
#include "shell/WindowLook.h"

#include "shell/ShellState.h"

#include <QApplication>
#include <QFont>
#include <QMainWindow>
#include <QTreeView>

namespace shell {

QWidget* MainWindowHandle()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // The list is taken once and walked twice, first for visible main windows and then as the last
    // resort.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    }
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // The last resort skips dialogs, popups and tool windows by their type, and the first match in
    // the order topLevelWidgets returns wins.
    for (QWidget* w : windows) {
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && (type == Qt::Window || type == Qt::Widget))
            return w;
    }
    return nullptr;
}

void IconTitleFont(QFont& font)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    font = QApplication::font("QAbstractItemView");
}

void ApplyExplorerTheme(QAbstractItemView* listView)
{
    // A null view, or IsVistaOrLater being false, leaves the view unchanged.
    if (!listView || !IsVistaOrLater)
        return;
    listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView->setMouseTracking(true);
}

void ApplyExplorerTheme(QTreeView* treeView)
{
    if (!treeView || !IsVistaOrLater)
        return;
    treeView->setMouseTracking(true);
    treeView->setAnimated(true);
}

}  // namespace shell
