// The file dialog on one folder, beside Qt's own widget-based file dialog:
// from creating the dialog until its list of the folder is filled and
// painted. Three rounds each, taken alternately; the median counts.
// Driven by bench/compare-dialog:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_dialog FOLDER COUNT
#include "dialog/list/VtShellList.h"
#include "dialog/form/VtShellOpenSaveForm.h"
#include "shell/ShellEngine.h"
#include "work/pool/WorkerPool.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double ms(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Lays the items out, lets the events that queues run, then repaints the viewport synchronously,
// so the caller's timer includes the actual painting and not just a scheduled update.
void paint(QAbstractItemView* view)
{
    view->doItemsLayout();
    QCoreApplication::processEvents();
    view->viewport()->repaint();
}

// Waits without spinning: the other side's loader thread needs the core.
template <class Done>
bool waitFor(Done done)
{
    QElapsedTimer limit;
    limit.start();
    // The 5 ms timer wakes the blocking processEvents below, so done() is checked at least that
    // often even when nothing else arrives.
    QTimer tick;
    tick.start(5);
    while (!done()) {
        // After 120 s without done() turning true, the caller gets false and records the round as
        // -1.
        if (limit.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The timer starts before the form is built, so construction, loading and the first paint all
// count; COUNT must not exceed the folder's entries or the wait runs into its limit.
double ours(const QString& folder, int count)
{
    QElapsedTimer timer;
    timer.start();
    dialog::TVtShellOpenSaveForm form;
    form.SetFilter(QStringLiteral("*.*"));
    form.SetInitialDir(folder);
    form.show();
    if (!waitFor([&] { return form.ShellList()->count() >= count; }))
        return -1;
    paint(form.ShellList()->currentView());
    return ms(timer);
}

double qt(const QString& folder, int count)
{
    QElapsedTimer timer;
    timer.start();
    QFileDialog dialog(nullptr, QStringLiteral("Open"), folder);
    // Forcing the widget dialog makes the findChild lookups below find a QFileSystemModel and the
    // list named "listView"; if either is missing the round returns -1.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!model || !list)
        return -1;
    if (!waitFor([&] { return model->rowCount(model->index(folder)) >= count; }))
        return -1;
    paint(list);
    return ms(timer);
}

// Takes the values by copy and sorts them; with three rounds it returns the middle one, e.g. {40,
// 12, 30} sorts to {12, 30, 40} and gives 30.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_dialog FOLDER COUNT\n");
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
    const int count = QString::fromLatin1(argv[2]).toInt();
    shell::LoadShellFunctions();
    work::CreateWorkerPool();
    shell::InitShellEngine();
    std::vector<double> oursRuns, qtRuns;
    // Each round runs ours and then Qt's, so both see the folder in a similar cache state.
    for (int round = 0; round < 3; ++round) {
        oursRuns.push_back(ours(folder, count));
        qtRuns.push_back(qt(folder, count));
        std::printf("round %d: ours %.0f ms, Qt %.0f ms\n", round + 1, oursRuns.back(), qtRuns.back());
    }
    const double o = median(oursRuns), q = median(qtRuns);
    std::printf("file dialog on %d files until painted (median of 3): ours %.0f ms\n", count, o);
    std::printf("QFileDialog (widgets) on %d files until filled and painted (median of 3): %.0f ms\n", count, q);
    // Prints -1 for the ratio unless both medians are positive.
    std::printf("ratio ours/Qt: %.3f\n", q > 0 && o > 0 ? o / q : -1.0);
    shell::DoneShellEngine();
    work::DestroyWorkerPool();
    shell::UnloadShellFunctions();
    return o > 0 && q > 0 ? 0 : 1;
}
