// Lists one folder through the namespace (name and folder flag of every
// entry), printing "NAME d" or "NAME f" per line like find's "%f %y", and
// the elapsed milliseconds on stderr. Driven by compare-enumerate.
#include "platform/folders/FileSystemFolder.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/posix/FileNameCodec.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace platform;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    FileSystemFolder* raw = new FileSystemFolder(QByteArray(argv[1]), IdListPtr(idListEmpty()));
    RefPtr<FileSystemFolder> folder(raw);
    RefPtr<IdListEnumerator> enumerator;
    folder->enumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, enumerator);
    std::size_t count = 0;
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    while (IdListPtr item = enumerator->next()) {
        StrRet name;
        folder->displayNameOf(item.get(), SHGDN_INFOLDER, name);
        const bool isFolder = folder->attributesOf(item.get(), SFGAO_FOLDER) & SFGAO_FOLDER;
        const QByteArray bytes = encodeFileName(name.text);
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
        std::fputs(isFolder ? " d\n" : " f\n", stdout);
        ++count;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "listed %zu entries in %lld ms\n", count, static_cast<long long>(timer.elapsed()));
    return 0;
}
