// One copy through the file-work door with the program's runner: the
// engine on its own thread, its progress in the job tracker of a window
// (offscreen), the completion on the user-interface thread. Driven by
// compare-copy beside `vantrel-shell cp` and cp.
//   bench_door_copy SOURCE DESTINATION_FOLDER
#include "controls/fileops/FileJobs.h"
#include "controls/fileops/FileJobsStrip.h"
#include "controls/fileops/FileOperationDialogRunner.h"
#include "platform/fileops/FileOperationRunner.h"

#include <QApplication>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_door_copy SOURCE DESTINATION_FOLDER\n");
        return 2;
    }
    auto runner = std::make_shared<controls::DialogFileOperationRunner>();
    platform::setFileOperationRunner(runner);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* strip = new controls::FileJobsStrip(runner->Jobs(), &window);
    layout->addWidget(strip);
    window.resize(800, 200);
    window.show();

    platform::FileOperationRequest request;
    request.kind = platform::FileOperationKind::Copy;
    request.sources = {QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()};
    request.destination = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    request.flags.literalNames = true;
    int code = 1;
    platform::startFileOperation(&window, request, [&code](const platform::FileOperationResult& result) {
        code = result.resultCode;
        QApplication::quit();
    });
    QApplication::exec();
    platform::setFileOperationRunner(nullptr);
    if (code)
        std::fprintf(stderr, "the copy failed: error %d\n", code);
    return code ? 1 : 0;
}
