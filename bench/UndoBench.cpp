// Moves COUNT files out of ten folders into one with the file-operation
// engine and takes the move back (undo), best of RUNS each; prints the
// times and, as the last line, the ratio undo/move. Both are renames on
// one volume: undo must check each object (one stat for it, one for its
// old place) and rename it, never copy.
//   bench_undo [COUNT=10000] [RUNS=5]   (TMPDIR chooses the volume)
#include "platform/fileops/FileOperationEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace platform;

namespace {

class Answers final : public FileOperationQuestions {
public:
    bool confirm(const ConfirmQuestion&) override { return true; }
    ConflictAnswer askConflict(const ConflictQuestion&, bool*) override { return ConflictAnswer::Skip; }
    ErrorAnswer askError(const ErrorQuestion& q, bool*) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(q.message));
        ++errors;
        return ErrorAnswer::Skip;
    }
    void progress(const FileOperationProgress&) override {}
    int errors = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir work(QDir::tempPath() + "/vantrel-undo-XXXXXX");
    const QString dest = work.path() + "/dest";
    QDir().mkpath(dest);
    QStringList sources;
    for (int i = 0; i < count; ++i) {
        const QString folder = work.path() + QStringLiteral("/d%1").arg(i % 10);
        if (i < 10)
            QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/f%1.txt").arg(i, 5, 10, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, "x", 1) != 1 || ::close(fd) != 0)
            return 1;
        sources << path;
    }
    double bestMove = 1e9, bestUndo = 1e9;
    for (int run = 0; run < runs; ++run) {
        Answers answers;
        FileOperationEngine engine(answers);
        FileOperationRequest move;
        move.kind = FileOperationKind::Move;
        move.sources = sources;
        move.destination = dest;
        move.flags.literalNames = true;
        QElapsedTimer timer;
        timer.start();
        const FileOperationResult moved = engine.run(move);
        bestMove = std::min(bestMove, timer.nsecsElapsed() / 1e9);
        if (moved.done.size() != count || answers.errors)
            return std::fprintf(stderr, "the move did %lld of %d\n", qint64(moved.done.size()), count), 1;

        FileOperationRequest undo;
        undo.takeBack = moved.done;
        timer.restart();
        const FileOperationResult undone = engine.run(undo);
        bestUndo = std::min(bestUndo, timer.nsecsElapsed() / 1e9);
        if (undone.done.size() != count || answers.errors || !QDir(dest).isEmpty())
            return std::fprintf(stderr, "the undo did %lld of %d\n", qint64(undone.done.size()), count), 1;
    }
    std::printf("move of %d files   %8.3f s\n", count, bestMove);
    std::printf("undo of that move  %8.3f s\n", bestUndo);
    std::printf("ratio undo/move %.3f\n", bestUndo / bestMove);
    return 0;
}
