#include "app/entry/LocationRequest.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QDir>

namespace app::entry {

QString pathOfUri(const QString& uri, QString* problem)
{
    // Names are bytes: the URI's escapes are the raw bytes of the path,
    // which need not be UTF-8.
    const QByteArray raw = platform::localPathOfUri(uri.toUtf8());
    if (raw.isEmpty()) {
        *problem = QStringLiteral("\"%1\" is not a file of this computer and cannot be shown.").arg(uri);
        return {};
    }
    return QDir::cleanPath(platform::decodeFileName(raw));
}

LocationRequest requestOfUris(LocationRequest::Kind kind, const QStringList& uris)
{
    LocationRequest request;
    request.kind = kind;
    for (const QString& uri : uris) {
        QString problem;
        const QString path = pathOfUri(uri, &problem);
        if (path.isEmpty())
            request.problems << problem;
        else if (!request.paths.contains(path))
            request.paths << path;
    }
    return request;
}

LocationRequest requestOfPaths(const QStringList& paths, bool openRecordField)
{
    LocationRequest request;
    request.openRecordField = openRecordField;
    for (const QString& path : paths) {
        // The sender resolved its arguments against its own working
        // directory, which this process does not know.
        if (!QDir::isAbsolutePath(path))
            request.problems << QStringLiteral("\"%1\" is no absolute path and cannot be shown.").arg(path);
        else if (!request.paths.contains(QDir::cleanPath(path)))
            request.paths << QDir::cleanPath(path);
    }
    return request;
}

void LocationInbox::put(LocationRequest request)
{
    m_requests.append(std::move(request));
    emit arrived();
}

}  // namespace app::entry
