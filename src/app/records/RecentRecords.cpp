/*
 * Keeps up to kKept recently opened folders in a small percent-encoded file. load accepts the file
 * only when the header matches and every line decodes to an absolute path without NUL; otherwise
 * the list stays empty. note moves a folder to the front, trims the list and writes the whole file
 * again through QSaveFile.
 */
#include "app/records/RecentRecords.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "shell/PathShape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace app {

namespace {

// The first line must equal this exactly; any other first line makes load ignore the whole file.
const QByteArray kHeader = "vantrelfd recent-records 1";
// Larger than any list of ten paths: anything bigger is not ours.
constexpr qint64 kLargestFile = 1 << 20;

}  // namespace

QString RecentRecords::defaultFile()
{
    return platform::decodeFileName(platform::posix::xdgStateHome()) + QStringLiteral("/vantrelfd/recent-records");
}

RecentRecords::RecentRecords(QString file) : m_file(std::move(file)) {}

void RecentRecords::load()
{
    m_paths.clear();
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A file over the limit is read as no data at all, which then fails the header check and
    // counts as damaged.
    const QByteArray data = file.size() > kLargestFile ? QByteArray() : file.read(kLargestFile + 1);
    QList<QByteArray> lines = data.split('\n');
    // The final newline leaves an empty last piece; a blank line anywhere else counts as damage,
    // because it does not start with '/'.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList paths;
    bool damaged = lines.isEmpty() || lines.first() != kHeader;
    for (qsizetype i = 1; i < lines.size() && !damaged; ++i) {
        const QByteArray raw = QByteArray::fromPercentEncoding(lines[i]);
        if (!raw.startsWith('/') || raw.contains('\0')) {
            damaged = true;
            break;
        }
        const QString path = shell::WithoutTrailingSlash(platform::decodeFileName(raw));
        // Duplicates and lines beyond kKept are dropped quietly rather than treated as damage.
        if (!paths.contains(path) && paths.size() < kKept)
            paths << path;
    }
    if (damaged) {
        std::fprintf(stderr, "vantrelfd: %s is damaged and was ignored.\n", qUtf8Printable(m_file));
        return;
    }
    m_paths = paths;
}

bool RecentRecords::note(const QString& folder)
{
    const QString path = shell::WithoutTrailingSlash(folder);
    // Noting a folder that is already listed moves it to the front: [A, B, C] noting B gives [B,
    // A, C].
    m_paths.removeAll(path);
    m_paths.prepend(path);
    while (m_paths.size() > kKept)
        m_paths.removeLast();
    return save();
}

bool RecentRecords::save() const
{
    // The result of mkpath is not checked; if the folder cannot be made, the open below fails and
    // save returns false.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray data = kHeader + '\n';
    for (const QString& path : m_paths)
        data += platform::encodeFileName(path).toPercentEncoding("/") + '\n';
    file.write(data);
    return file.commit();
}

}  // namespace app
