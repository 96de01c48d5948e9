// Thumbnails through TShellBrowser on one thread: binds a folder, walks it
// and asks every JPEG for a thumbnail, as a thumbnail work item would.
//   bench_browser_thumbnails DIR SIZE   -> prints the count made
#include "shell/ShellBrowser.h"
#include "shell/ShellEngine.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

using namespace shell;

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIR SIZE\n", argv[0]);
        return 2;
    }
    const int size = QByteArray(argv[2]).toInt();
    LoadShellFunctions();
    InitShellEngine();
    int made = 0;
    {
        TShellBrowser browser;
        browser.SetFolder(QFile::decodeName(argv[1]));
        browser.SetFilter(QStringLiteral("*.jpg"));
        while (browser.NextObject())
            if (!browser.IsFolder() && !browser.GetThumbnailBitmap(size, size, false).isNull())
                ++made;
    }
    DoneShellEngine();
    UnloadShellFunctions();
    std::printf("%d\n", made);
    return made > 0 ? 0 : 1;
}
