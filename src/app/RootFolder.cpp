#include "app/RootFolder.h"

#include "framework/Exceptions.h"
#include "platform/posix/FileNameCodec.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// The program's directory from the kernel's own bytes, so that a directory
// name that is not UTF-8 survives (Qt's applicationDirPath would replace its
// bad bytes with U+FFFD and name a folder that does not exist).
QString programDirectory()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n > 0 && size_t(n) < sizeof buffer) {
        QByteArray bytes(buffer, n);
        const qsizetype slash = bytes.lastIndexOf('/');
        if (slash >= 0) {
            bytes.truncate(slash > 0 ? slash : 1);
            return platform::decodeFileName(bytes);
        }
    }
    return QCoreApplication::applicationDirPath();
}

QString candidate(const QString& dir)
{
    QString path = dir;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QLatin1String(kRootFolderName);
}

bool isFolder(const QString& path)
{
    // stat follows a symbolic link: a link to a folder counts as the folder.
    struct stat st {};
    return ::stat(platform::encodeFileName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

RootFolderSearch RootFolderSearch::fromEnvironment()
{
    // DesktopLocation honours XDG_DESKTOP_DIR from user-dirs.dirs.
    return {programDirectory(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)};
}

void LocateRootFolder(const RootFolderSearch& search, QString& rootFolder)
{
    rootFolder = candidate(search.programDir);
    if (!search.programDir.isEmpty() && isFolder(rootFolder))
        return;
    // Without a desktop directory there is nothing to look in: an empty path
    // must not turn into "/VantrelFD" at the file-system root.
    if (!search.desktopDir.isEmpty()) {
        rootFolder = candidate(search.desktopDir);
        if (isFolder(rootFolder))
            return;
    }
    throw framework::Exception(
        QStringLiteral("Unable to locate VantrelFD folder on Desktop or in Application Path"));
}

}  // namespace app
