// The shell list at 100,000 items, beside Qt's file-system model: one
// folder filled into a details view until the first paint, then (ours only)
// re-sorting by name with a selection kept, switching presentation, one
// file created from outside until its item shows, and memory per item.
// Driven by bench/compare-listview:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_shell_list FOLDER
#include "controls/ShellList.h"
#include "shell/ShellEngine.h"
#include "work/pool/WorkerPool.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <malloc.h>

using namespace controls;
using namespace shell;

namespace {

size_t allocatedBytes() { return mallinfo2().uordblks; }

void paint(QAbstractItemView* view)
{
    view->doItemsLayout();
    QCoreApplication::processEvents();
    view->viewport()->repaint();
}

double ms(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

double qtFirstPaint(const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    QFileSystemModel model;
    QTreeView view;
    view.resize(1000, 700);
    bool loaded = false;
    QObject::connect(&model, &QFileSystemModel::directoryLoaded, [&](const QString&) { loaded = true; });
    view.setModel(&model);
    view.setRootIndex(model.setRootPath(folder));
    view.show();
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    paint(&view);
    return ms(timer);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_shell_list FOLDER\n");
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
    LoadShellFunctions();
    work::CreateWorkerPool();
    InitShellEngine();
    int status = 0;
    {
        const size_t before = allocatedBytes();
        QElapsedTimer timer;
        timer.start();
        controls::TZavShellList list;
        list.resize(1000, 700);
        list.SetPath(folder);
        list.show();
        paint(list.currentView());
        const double oursFill = ms(timer);
        const int items = list.count();
        const double perItem = double(allocatedBytes() - before) / qMax(1, items);

        // Every tenth item selected, then the name order flipped twice.
        std::vector<framework::RowRange> ranges;
        for (int row = 0; row < items; row += 10)
            ranges.push_back({row, row});
        list.selectRanges(ranges);
        timer.restart();
        list.SortByColumn(0);
        paint(list.currentView());
        const double sort = ms(timer);
        timer.restart();
        list.SortByColumn(0);
        paint(list.currentView());
        const double sortBack = ms(timer);
        const bool kept = list.selectedCount() == int(ranges.size());

        double switching = 0;
        const framework::ViewStyle styles[] = {framework::ViewStyle::Icon, framework::ViewStyle::List,
                                               framework::ViewStyle::Report};
        for (const auto style : styles) {
            timer.restart();
            list.SetViewStyle(style);
            paint(list.currentView());
            switching = qMax(switching, ms(timer));
        }

        const QString created = folder + QStringLiteral("/zz-created-from-outside.txt");
        QFile file(created);
        timer.restart();
        file.open(QIODevice::WriteOnly);
        file.close();
        bool seen = false;
        while (!seen && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            for (int row = list.count() - 1; row >= 0 && !seen; --row)
                seen = list.item(row)->caption() == QLatin1String("zz-created-from-outside.txt");
        }
        const double createdMs = ms(timer);
        QFile::remove(created);

        const double qt = qtFirstPaint(folder);
        std::printf("items                                %8d\n", items);
        std::printf("re-sort by name, selection kept      %8.1f ms (and back %.1f ms; kept: %s)\n", sort, sortBack,
                    kept ? "yes" : "NO");
        std::printf("switching presentation (worst)      %8.1f ms\n", switching);
        std::printf("external file to visible item        %8.1f ms (%s; timer %d ms)\n", createdMs,
                    seen ? "seen" : "NOT SEEN", controls::TZavShellList::kUpdateDelayMs);
        std::printf("memory per item                      %8.0f bytes\n", perItem);
        std::printf("details first paint, ours            %8.1f ms\n", oursFill);
        std::printf("details first paint, QFileSystemModel%8.1f ms\n", qt);
        std::printf("ratio ours/Qt: %.3f\n", oursFill / qMax(1.0, qt));
        status = kept && seen ? 0 : 1;
    }
    DoneShellEngine();
    work::DestroyWorkerPool();
    UnloadShellFunctions();
    return status;
}
