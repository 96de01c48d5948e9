// Thumbnails through the worker pool on all cores: one TThumbnailWorkItem
// per JPEG of a folder, queued on the program's pool, results taken on the
// user-interface thread as a shell list takes them.
//   bench_pool_thumbnails DIR SIZE   -> prints the count made
#include "shell/ShellEngine.h"
#include "work/items/ShellWorkItems.h"
#include "work/pool/WorkerPool.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

using namespace shell;

namespace {

class Counter : public work::IThumbnailViewer {
public:
    void ThumbnailReady(QImage bitmap, int, const void*) override
    {
        ++delivered;
        if (!bitmap.isNull())
            ++made;
    }
    int delivered = 0;
    int made = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIR SIZE\n", argv[0]);
        return 2;
    }
    const int size = QByteArray(argv[2]).toInt();
    LoadShellFunctions();
    work::CreateWorkerPool();
    InitShellEngine();
    Counter counter;
    const QDir dir(QFile::decodeName(argv[1]));
    const QStringList names = dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        PItemIDList list = IDListFromPath(dir.absoluteFilePath(name));
        work::WorkerPool()->AddWorkItem(
            std::make_shared<work::TThumbnailWorkItem>(list, false, &counter, nullptr, 0, &counter, size, size));
        IDListFree(list);
    }
    // The overload with a time limit drops WaitForMoreEvents and would spin
    // a core here that the workers need; each delivery wakes this loop.
    while (counter.delivered < names.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    DoneShellEngine();
    work::DestroyWorkerPool();
    UnloadShellFunctions();
    std::printf("%d\n", counter.made);
    return counter.made > 0 ? 0 : 1;
}
