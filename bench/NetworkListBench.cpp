// One folder on a network share listed with details through the shell list
// until every item is in and painted, with the longest stall of the event
// loop meanwhile (the window must stay responsive throughout).
// Driven by bench/compare-network:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_network_list FOLDER
#include "controls/list/ShellList.h"
#include "shell/ShellEngine.h"
#include "work/pool/WorkerPool.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace controls;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_network_list FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    shell::LoadShellFunctions();
    work::CreateWorkerPool();
    shell::InitShellEngine();
    int result = 0;
    {
        TZavShellList list;
        list.resize(1000, 700);
        list.SetViewStyle(framework::ViewStyle::Report);
        list.show();
        QCoreApplication::processEvents();

        // The longest gap between two turns of the loop while the list fills.
        qint64 longestGap = 0;
        QElapsedTimer sinceTurn;
        QTimer ticker;
        ticker.setInterval(2);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTurn.restart());
        });

        QElapsedTimer timer;
        timer.start();
        sinceTurn.start();
        ticker.start();
        list.SetPath(folder);
        while (list.IsLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        for (QAbstractItemView* view : list.findChildren<QAbstractItemView*>())
            if (view->isVisible())
                view->viewport()->repaint();
        const double filled = double(timer.nsecsElapsed()) / 1e6;
        ticker.stop();
        longestGap = std::max(longestGap, sinceTurn.elapsed());
        std::printf("ours_ms %.1f items %d longest_stall_ms %lld\n", filled, list.count(), longestGap);
        if (list.count() == 0)
            result = 1;
    }
    shell::DoneShellEngine();
    work::DestroyWorkerPool();
    shell::UnloadShellFunctions();
    return result;
}
