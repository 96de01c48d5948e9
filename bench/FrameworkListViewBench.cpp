// The framework list view at 100,000 items: fill and first paint per
// presentation, switching presentation, sorting by caption with a selection
// kept, type-ahead per key, and memory per item. Built, never run by the
// tests:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_framework_list_view
#include "framework/ImageList.h"
#include "framework/ListView.h"

#include <QAbstractItemView>
#include <QApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr int kItems = 100000;
// Indexed by the benchmark argument in BM_FillAndFirstPaint and cycled by BM_SwitchPresentation.
const framework::ViewStyle kStyles[] = {framework::ViewStyle::Icon, framework::ViewStyle::List,
                                        framework::ViewStyle::Report};

// Holds the image lists the views point to, so they must outlive any view set up with them;
// requests counts calls to the image request handler.
struct Bench {
    framework::ImageList large{32, 32};
    framework::ImageList small{16, 16};
    int requests = 0;

    void setUp(framework::ListView& view)
    {
        QPixmap pm(32, 32);
        pm.fill(Qt::darkCyan);
        // The pixmap is added only on the first setUp, so repeated setUp on one Bench keeps each
        // list at a single image.
        if (large.count() == 0) {
            large.add(pm);
            small.add(pm);
        }
        view.setLargeImages(&large);
        view.setSmallImages(&small);
        view.setImageRequestHandler([this](framework::ListItem& item) {
            ++requests;
            item.setImageIndex(0);
        });
        view.addColumn(QStringLiteral("Name"), 200);
        view.addColumn(QStringLiteral("Size"), 80, Qt::AlignRight);
        view.resize(1000, 700);
    }

    // Captions use (i * 7919) % 100000; 7919 shares no factor with 100000, so every number from 0
    // to 99999 appears exactly once in scrambled order, e.g. i = 13 gives 2947.
    static void fill(framework::ListView& view)
    {
        view.beginUpdate();
        for (int i = 0; i < kItems; ++i)
            view.addItem(QStringLiteral("Document %1.txt").arg((i * 7919) % kItems))
                ->setSubItem(0, QString::number(i % 977));
        view.endUpdate();
    }

    static void paint(framework::ListView& view)
    {
        QAbstractItemView* v = view.currentView();
        v->doItemsLayout();
        QCoreApplication::processEvents();
        v->viewport()->repaint();
    }
};

// Bytes the heap has handed out (freed memory kept by malloc does not count,
// unlike the resident size).
size_t allocatedBytes() { return mallinfo2().uordblks; }

void BM_FillAndFirstPaint(benchmark::State& state)
{
    const auto style = kStyles[state.range(0)];
    Bench bench;
    for (auto _ : state) {
        framework::ListView view;
        bench.setUp(view);
        view.setViewStyle(style);
        view.show();
        bench.requests = 0;
        Bench::fill(view);
        Bench::paint(view);
        // Records how many items asked for an image during fill and first paint.
        state.counters["requests"] = bench.requests;
        // Only the hide is excluded; the view's destruction at the end of the loop body still
        // falls inside the timed span.
        state.PauseTiming();
        view.hide();
        state.ResumeTiming();
    }
}

void BM_SwitchPresentation(benchmark::State& state)
{
    Bench bench;
    framework::ListView view;
    bench.setUp(view);
    view.show();
    Bench::fill(view);
    // The first timed switch goes from Report, the last style here, to Icon.
    for (const auto style : kStyles) {  // every view exists and has been laid out once
        view.setViewStyle(style);
        Bench::paint(view);
    }
    int next = 0;
    for (auto _ : state) {
        view.setViewStyle(kStyles[next++ % 3]);
        Bench::paint(view);
    }
}

void BM_SortByCaptionKeepingSelection(benchmark::State& state)
{
    Bench bench;
    framework::ListView view;
    bench.setUp(view);
    view.setViewStyle(framework::ViewStyle::Report);
    view.show();
    Bench::fill(view);
    std::vector<framework::RowRange> scattered;
    // Every hundredth row starts a five-row range, 1000 ranges in all.
    for (int row = 0; row < kItems; row += 100)
        scattered.push_back({row, row + 4});
    view.selectRanges(scattered);
    view.makeCurrent(view.item(500));
    view.selectRanges(scattered, false);
    bool descending = false;
    for (auto _ : state) {
        // Toggling descending makes every iteration reverse the previous order.
        view.sortByCaption(descending);
        descending = !descending;
        Bench::paint(view);
    }
    state.counters["selected"] = view.selectedCount();
}

void BM_TypeAheadPerKey(benchmark::State& state)
{
    Bench bench;
    framework::ListView view;
    bench.setUp(view);
    Bench::fill(view);
    // Argument 0 sorts by caption, argument 1 by the size column, so prefix lookups are timed
    // against both orders.
    if (state.range(0) == 0)
        view.sortByCaption();
    else
        view.sortByColumn(1);
    QCoreApplication::processEvents();
    // Six keys cycled in turn, including one no caption starts with ("x").
    const QString keys[] = {"d", "Document 9", "document 12345", "DOCUMENT 99999.t", "x", "Document 5"};
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(view.findCaptionPrefix(keys[i++ % 6]));
}

void BM_MemoryPerItem(benchmark::State& state)
{
    for (auto _ : state) {
        // Counts only heap growth from building, filling and sorting the view; no image lists or
        // columns are set up. For example, 40,000,000 bytes gives 400 bytes per item.
        const size_t before = allocatedBytes();
        auto* view = new framework::ListView;
        Bench::fill(*view);
        view->sortByCaption();
        const size_t after = allocatedBytes();
        state.counters["bytes_per_item"] = double(after - before) / kItems;
        delete view;
    }
}

}  // namespace

BENCHMARK(BM_FillAndFirstPaint)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SwitchPresentation)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_SortByCaptionKeepingSelection)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_TypeAheadPerKey)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryPerItem)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Offscreen is chosen only when the caller has not named a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QApplication must exist before any benchmark creates a widget.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
