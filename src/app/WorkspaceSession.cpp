// The window's session: kept on closing, opened again at the next start.
#include "app/FileDeskForm3.h"

#include "framework/AlignLayout.h"
#include "framework/ErrorBox.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace app {

namespace {

using framework::ViewStyle;

PanelView viewOf(const controls::TZavShellList& list)
{
    if (list.ThumbnailView())
        return PanelView::Thumbnails;
    switch (list.viewStyle()) {
    case ViewStyle::Report: return PanelView::Details;
    case ViewStyle::List:
    case ViewStyle::SmallIcon: return PanelView::List;
    case ViewStyle::Icon: break;
    }
    return PanelView::Icons;
}

void showView(TFDFrame& frame, PanelView view)
{
    switch (view) {
    case PanelView::Thumbnails: frame.SelectThumbnails(true); return;
    case PanelView::Details: frame.SelectViewStyle(ViewStyle::Report); return;
    case PanelView::List: frame.SelectViewStyle(ViewStyle::List); return;
    case PanelView::Icons: frame.SelectViewStyle(ViewStyle::Icon); return;
    }
}

void sortBy(controls::TZavShellList& list, int column, bool descending)
{
    // Another column keeps the direction; the same one again flips it.
    if (list.SortColumn() != column)
        list.SortByColumn(column);
    if (list.SortDescending() != descending)
        list.SortByColumn(column);
}

PanelSession panelSession(TFDFrame& frame, double width)
{
    controls::TZavShellList& list = *frame.ShellList;
    PanelSession panel;
    panel.record = frame.RootPath();
    panel.title = frame.Title();
    const QString shown = frame.CurrentPath();
    panel.folder = !frame.RecordGone() && !shown.isEmpty() ? shown : panel.record;
    panel.width = width;
    panel.view = viewOf(list);
    panel.sortColumn = std::max(list.SortColumn(), 0);
    panel.sortDescending = list.SortDescending();
    for (int i = 0; i < list.columnCount(); ++i)
        panel.columnWidths.append(list.column(i).width);
    panel.selection = list.SelectedFiles();
    return panel;
}

}  // namespace

void TForm3::PlaceWindowAsLeft()
{
    m_session = readSession(sessionFilePath());
    if (!m_session)
        return;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    // Screens change between runs: what was on one that is gone now comes
    // back where it can be seen whole.
    setGeometry(placeOnScreens(m_session->window, screens));
    if (m_session->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

bool TForm3::RestoreSession()
{
    const std::optional<Session> session = std::exchange(m_session, std::nullopt);
    if (!session || session->panels.isEmpty() || !Panels)
        return false;
    // A record gone since gets its panel all the same, which says so.
    QList<std::pair<QWidget*, const PanelSession*>> opened;
    m_keepGonePanels = true;
    for (const PanelSession& panel : session->panels) {
        const qsizetype before = Panels->size();
        framework::guarded([&] { OpenFolderPanel(panel.record, panel.title); });
        if (Panels->size() > before)
            opened.append({Panels->last(), &panel});
    }
    m_keepGonePanels = false;
    if (opened.isEmpty())
        return false;

    // LayoutPanels made them equal: each gets its share of the host again,
    // the last one the remainder.
    double total = 0;
    for (const auto& [widget, panel] : opened)
        total += panel->width;
    framework::AlignLayout* layout = FDHost->alignLayout();
    const int host = FDHost->contentsRect().width();
    for (qsizetype i = 0; i + 1 < opened.size(); ++i) {
        // A share too thin to use still leaves the panel its frame.
        const TFDFrame* frame = FrameOf(opened[i].first);
        const int least = frame ? frame->minimumWidth() : 0;
        layout->setExtent(opened[i].first, std::max(least, int(std::lround(host * opened[i].second->width / total))));
    }
    layout->activate();

    for (const auto& [widget, panel] : opened) {
        TFDFrame* frame = FrameOf(widget);
        if (!frame)
            continue;
        framework::guarded([&] {
            showView(*frame, panel->view);
            controls::TZavShellList& list = *frame->ShellList;
            sortBy(list, panel->sortColumn, panel->sortDescending);
            for (int c = 0; c < panel->columnWidths.size() && c < list.columnCount(); ++c)
                if (panel->columnWidths[c] > 0)
                    list.setColumnWidth(c, panel->columnWidths[c]);
            if (frame->RecordGone())
                return;
            // A folder gone since leaves the record folder shown.
            frame->ShowFolder(panel->folder, panel->selection);
        });
    }
    const PanelSession* active = session->activePanel >= 0 ? &session->panels[session->activePanel] : nullptr;
    for (const auto& [widget, panel] : opened)
        if (panel == active)
            FocusPanel(widget);
    return true;
}

void TForm3::SaveSession()
{
    // Closed before its panels were opened: the last session still stands.
    if (!m_startupDone || !Panels)
        return;
    Session session;
    session.window = normalGeometry();
    session.maximized = isMaximized();
    int total = 0;
    for (QWidget* panel : *Panels)
        total += panel->width();
    for (qsizetype i = 0; i < Panels->size(); ++i) {
        QWidget* panel = Panels->at(i);
        TFDFrame* frame = FrameOf(panel);
        if (!frame)
            continue;
        const double width = total > 0 ? std::clamp(double(panel->width()) / total, 0.01, 1.0) : 1.0;
        if (frame == ActiveFrame)
            session.activePanel = int(session.panels.size());
        session.panels.append(panelSession(*frame, width));
    }
    QString error;
    if (!writeSession(session, sessionFilePath(), &error))
        std::fprintf(stderr, "vantrelfd: the session could not be kept: %s\n", qPrintable(error));
}

}  // namespace app
