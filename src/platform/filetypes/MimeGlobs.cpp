/*
 * Collects the name patterns of every shared-mime-info globs2 file found in the generic data
 * locations, once per process. readGlobPatterns opens each file in the order
 * QStandardPaths::locateAll returns them and skips any that cannot be opened. It concatenates what
 * parseGlobPatterns takes from each file's text.
 */
#include "platform/filetypes/MimeGlobs.h"

#include <QFile>
#include <QStandardPaths>

namespace platform {

namespace {

QList<QByteArray> readGlobPatterns()
{
    QList<QByteArray> patterns;
    const QStringList files =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime/globs2"));
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        patterns << parseGlobPatterns(file.readAll());
    }
    return patterns;
}

}  // namespace

QList<QByteArray> parseGlobPatterns(const QByteArray& text)
{
    QList<QByteArray> patterns;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Only the third colon-separated field is kept, so "50:text/plain:*.txt" yields "*.txt"
        // and any flags field after it is dropped.
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() >= 3)
            patterns << fields[2];
    }
    return patterns;
}

const QList<QByteArray>& mimeGlobPatterns()
{
    // The list is built on the first call and never refreshed, so globs2 files changed later in
    // the process are not seen.
    static const QList<QByteArray> patterns = readGlobPatterns();
    return patterns;
}

}  // namespace platform
