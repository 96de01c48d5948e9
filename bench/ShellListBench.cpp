// The shell list at 100,000 items, beside Qt's file-system model: one
// folder filled into a details view until the first paint, then (ours only)
// a second panel opened on the same folder, re-sorting by name with a
// selection kept, switching presentation, one file created from outside
// until its item shows, and memory per item.
// Driven by bench/compare-listview:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_shell_list FOLDER
#include "controls/list/ShellList.h"
#include "shell/ShellEngine.h"
#include "work/pool/WorkerPool.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <malloc.h>
#include <time.h>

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

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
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
    // Blocking, not polling: the overload with a time limit drops
    // WaitForMoreEvents and would spin a core the model's loader thread needs.
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
        const double firstCpuStart = threadCpuMs();
        controls::TZavShellList list;
        list.resize(1000, 700);
        list.SetPath(folder);
        list.show();
        paint(list.currentView());
        const double oursFill = ms(timer);
        const double oursFillCpu = threadCpuMs() - firstCpuStart;
        const int items = list.count();
        const double perItem = double(allocatedBytes() - before) / qMax(1, items);

        // A second panel opened on the folder while the first shows it takes
        // the first one's reading instead of reading the folder again.
        double secondFill = 0;
        double secondCpu = 0;
        int secondItems = 0;
        {
            timer.restart();
            const double cpu = threadCpuMs();
            controls::TZavShellList second;
            second.resize(1000, 700);
            second.SetPath(folder);
            second.show();
            paint(second.currentView());
            secondFill = ms(timer);
            secondCpu = threadCpuMs() - cpu;
            secondItems = second.count();
        }

        // Every tenth item selected, then the name order flipped twice.
        std::vector<framework::RowRange> ranges;
        for (int row = 0; row < items; row += 10)
            ranges.push_back({row, row});
        list.selectRanges(ranges);
        timer.restart();
        double cpu = threadCpuMs();
        list.SortByColumn(0);
        paint(list.currentView());
        const double sort = ms(timer);
        const double sortCpu = threadCpuMs() - cpu;
        timer.restart();
        cpu = threadCpuMs();
        list.SortByColumn(0);
        paint(list.currentView());
        const double sortBack = ms(timer);
        const double sortBackCpu = threadCpuMs() - cpu;
        const bool kept = list.selectedCount() == int(ranges.size());

        // The worst switch over the three presentations (the first round
        // includes making each view), as wall time and as this thread's CPU
        // time, which stays meaningful on a loaded machine.
        const auto switchAll = [&list](double* cpuWorst) {
            double worst = 0;
            *cpuWorst = 0;
            const framework::ViewStyle styles[] = {framework::ViewStyle::Icon, framework::ViewStyle::List,
                                                   framework::ViewStyle::Report};
            for (const auto style : styles) {
                QElapsedTimer timer;
                timer.start();
                const double cpu = threadCpuMs();
                list.SetViewStyle(style);
                paint(list.currentView());
                worst = qMax(worst, ms(timer));
                *cpuWorst = qMax(*cpuWorst, threadCpuMs() - cpu);
            }
            return worst;
        };
        const auto createdToVisible = [&list, &folder](const QString& name, bool* seen) {
            const QString created = folder + QLatin1Char('/') + name;
            QFile file(created);
            QElapsedTimer timer;
            timer.start();
            file.open(QIODevice::WriteOnly);
            file.close();
            *seen = false;
            QTimer giveUp;
            giveUp.start(10000);
            while (!*seen && timer.elapsed() < 10000) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                for (int row = list.count() - 1; row >= 0 && !*seen; --row)
                    *seen = list.item(row)->caption() == name;
            }
            const double took = ms(timer);
            QFile::remove(created);
            return took;
        };

        // Qt's selection model tests every selected range for each painted
        // cell, so the scattered selection above is the hard case; the same
        // figures follow with nothing selected.
        double switchingCpu = 0, plainSwitchingCpu = 0;
        bool seen = false, plainSeen = false;
        const double switching = switchAll(&switchingCpu);
        const double createdMs = createdToVisible(QStringLiteral("zz-created-from-outside.txt"), &seen);
        list.clearSelection();
        const double plainSwitching = switchAll(&plainSwitchingCpu);
        const double plainCreatedMs = createdToVisible(QStringLiteral("zz-created-again.txt"), &plainSeen);

        const double qt = qtFirstPaint(folder);
        std::printf("items                                %8d\n", items);
        std::printf("re-sort by name, selection kept      %8.1f ms (%.1f ms CPU; and back %.1f ms, %.1f ms CPU; kept: %s)\n",
                    sort, sortCpu, sortBack, sortBackCpu, kept ? "yes" : "NO");
        std::printf("switching presentation (worst)      %8.1f ms (%.1f ms CPU; 1 in 10 selected)\n", switching,
                    switchingCpu);
        std::printf("switching presentation (worst)      %8.1f ms (%.1f ms CPU; nothing selected)\n", plainSwitching,
                    plainSwitchingCpu);
        std::printf("external file to visible item        %8.1f ms (%s; 1 in 10 selected; timer %d ms)\n",
                    createdMs, seen ? "seen" : "NOT SEEN", controls::TZavShellList::kUpdateDelayMs);
        std::printf("external file to visible item        %8.1f ms (%s; nothing selected)\n", plainCreatedMs,
                    plainSeen ? "seen" : "NOT SEEN");
        std::printf("memory per item                      %8.0f bytes\n", perItem);
        std::printf("second panel on the folder, settled  %8.1f ms (%.3f of the first's fill; %.1f ms CPU, %.3f of the "
                    "first's; %d items)\n",
                    secondFill, secondFill / qMax(1.0, oursFill), secondCpu, secondCpu / qMax(1.0, oursFillCpu),
                    secondItems);
        std::printf("details first paint, ours            %8.1f ms (%.1f ms CPU)\n", oursFill, oursFillCpu);
        std::printf("details first paint, QFileSystemModel%8.1f ms\n", qt);
        std::printf("ratio ours/Qt: %.3f\n", oursFill / qMax(1.0, qt));
        status = kept && seen && plainSeen && secondItems == items ? 0 : 1;
    }
    DoneShellEngine();
    work::DestroyWorkerPool();
    UnloadShellFunctions();
    return status;
}
