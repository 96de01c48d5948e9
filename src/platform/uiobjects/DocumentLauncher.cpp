/*
 * Holds the process-wide DocumentLauncher in a ReplaceableService and falls back to one static
 * XdgOpenLauncher when nothing replaced it. The base openWith and runAction forward to
 * launchApplication and launchApplicationAction. XdgOpenLauncher::open starts a detached xdg-open
 * on the path.
 */
#include "platform/uiobjects/DocumentLauncher.h"

#include "platform/base/ReplaceableService.h"
#include "platform/uiobjects/Applications.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QProcess>
#include <QStringDecoder>

#include <cerrno>

namespace platform {

namespace {

ReplaceableService<DocumentLauncher> g_launcher;

}  // namespace

std::shared_ptr<DocumentLauncher> documentLauncher()
{
    // Built once, on the first call, and passed to get as the fallback.
    static const std::shared_ptr<DocumentLauncher> xdgOpen = std::make_shared<XdgOpenLauncher>();
    return g_launcher.get(xdgOpen);
}

std::shared_ptr<DocumentLauncher> setDocumentLauncher(std::shared_ptr<DocumentLauncher> launcher)
{
    return g_launcher.replace(std::move(launcher));
}

int DocumentLauncher::openWith(const QString& appId, const QByteArray& rawPath, QString* message)
{
    return launchApplication(appId, rawPath, message);
}

int DocumentLauncher::runAction(const QString& appId, const QString& action, const QByteArray& rawPath,
                                QString* message)
{
    return launchApplicationAction(appId, action, rawPath, message);
}

int XdgOpenLauncher::open(const QByteArray& rawPath)
{
    if (rawPath.isEmpty() || rawPath.contains('\0'))
        return EINVAL;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // A stateless decoder, so hasError below reflects this decode only.
    QString argument = utf8.decode(rawPath);
    // QProcess passes arguments as UTF-8, which cannot carry other bytes; a
    // URI can. A path is always absolute here, so it never reads as an option.
    if (utf8.hasError())
        argument = QString::fromLatin1(fileUriOf(rawPath));
    // ENOENT whenever startDetached fails, such as when xdg-open is not on PATH. What xdg-open
    // itself returns is never seen.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {argument}) ? 0 : ENOENT;
}

}  // namespace platform
