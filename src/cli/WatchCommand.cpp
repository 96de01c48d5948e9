// watch PATH: one line per change report until interrupted:
//   <event name> TAB <path1> [TAB <path2>]
// with names escaped like a listing. "watching PATH" goes to stderr once the
// watch is in place.
#include "cli/FileOpsCommands.h"

#include "cli/Commands.h"
#include "cli/EscapedText.h"
#include "controls/changes/ChangeNotifier.h"
#include "platform/changes/ChangeService.h"

#include <QCoreApplication>

#include <cstdio>
#include <sys/stat.h>

using namespace controls;

namespace cli {

namespace {

const char* eventName(TNotificationEvent event)
{
    // Indexed directly by the event value, so the entries must stay in the enum's order, ending
    // with neUnknown.
    static const char* const kNames[] = {
        "neAssociationChange", "neAttributesChange", "neFileChange",     "neFileCreate",      "neFileDelete",
        "neFileRename",        "neDriveAdd",         "neDriveRemove",    "neShellDriveAdd",   "neDriveSpaceChange",
        "neMediaInsert",       "neMediaRemove",      "neFolderCreate",   "neFolderDelete",    "neFolderRename",
        "neFolderUpdate",      "neNetShare",         "neNetUnShare",     "neServerDisconnect", "neImageListChange",
        "neUnknown",
    };
    return kNames[event];
}

}  // namespace

int watchCommand(const QStringList& arguments)
{
    if (arguments.size() != 1) {
        reportError(QStringLiteral("usage: vantrel-shell watch PATH"));
        return 2;
    }
    const QString path = absoluteArgumentPath(arguments.first());
    TZavShellChangeNotifier notifier;
    // Each report becomes one line, sent with one fwrite and then fflush, so a reader on a pipe
    // sees each change as soon as it is handled.
    notifier.OnChange = [](TZavShellChangeNotifier*, TNotificationEvent event, const QString& path1,
                           const QString& path2) {
        QByteArray line = eventName(event);
        line += '\t';
        appendEscaped(line, path1);
        // The second tab and path appear only when path2 is non-empty, so a one-path report has
        // two cells.
        if (!path2.isEmpty()) {
            line += '\t';
            appendEscaped(line, path2);
        }
        line += '\n';
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
        std::fflush(stdout);
    };
    // Added before enabling: RegisterPath does nothing while disabled, and SetEnabled then
    // registers every listed path through StartWatching.
    notifier.Directories()->Add(path);
    notifier.SetEnabled(true);
    // Success means the path is still the only entry and holds a non-zero registration number;
    // otherwise the service's last warning is the message.
    if (notifier.Directories()->Count() != 1 || notifier.Directories()->Objects(0) == 0) {
        reportError(platform::ChangeService::instance().lastWarning());
        return 1;
    }
    // A watch can be in place and still leave a warning, which is printed escaped before the
    // "watching" line.
    const QString warning = platform::ChangeService::instance().lastWarning();
    if (!warning.isEmpty())
        reportError(QString::fromUtf8(escaped(warning)));
    reportError(QStringLiteral("watching %1").arg(QString::fromUtf8(escaped(path))));
    // Reports arrive as posted events, so the event loop runs until the process is interrupted,
    // and its result is the exit code.
    return QCoreApplication::exec();
}

}  // namespace cli
