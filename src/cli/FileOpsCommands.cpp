// cp, mv and rm: one TZavFileOperation each, without dialogs. Conflicts are
// skipped, never replaced; every skip or failure is reported on stderr and
// makes the exit code 1. Every argument names one object: '*' and '?' are
// legal in Linux names, and the shell has already expanded any mask the
// user typed, so a source is never matched as a mask again (that would
// take other files with it).
#include "cli/FileOpsCommands.h"

#include "cli/Commands.h"
#include "cli/EscapedText.h"
#include "controls/fileops/FileOperation.h"

#include <cstring>

using namespace controls;

namespace cli {

namespace {

int runOperation(TZavOperationType operation, const QStringList& sources, const QString& destination,
                 TZavShowOptions options)
{
    TZavFileOperation op;
    op.SetInteractive(false);
    op.SetOperation(operation);
    op.SetOptions(options);
    op.SetLiteralNames(true);
    QStringList absolute;
    for (const QString& source : sources)
        absolute << absoluteArgumentPath(source);
    op.SetSourceFiles(absolute);
    if (!destination.isEmpty())
        op.SetDestination(absoluteArgumentPath(destination));
    const bool ok = op.Execute();
    for (const QString& problem : op.Problems())
        reportError(QString::fromUtf8(escaped(problem)));
    if (!ok && op.Problems().isEmpty())
        reportError(QStringLiteral("the operation failed: %1").arg(QString::fromLocal8Bit(std::strerror(op.ResultCode()))));
    return ok && !op.Aborted() ? 0 : 1;
}

int transfer(TZavOperationType operation, const QStringList& arguments, const char* name)
{
    if (arguments.size() < 2) {
        reportError(QStringLiteral("usage: vantrel-shell %1 SRC... DEST").arg(QLatin1String(name)));
        return 2;
    }
    return runOperation(operation, arguments.mid(0, arguments.size() - 1), arguments.last(), 0);
}

}  // namespace

int copyCommand(const QStringList& arguments)
{
    return transfer(otCopy, arguments, "cp");
}

int moveCommand(const QStringList& arguments)
{
    return transfer(otMove, arguments, "mv");
}

int removeCommand(const QStringList& arguments)
{
    QStringList options, paths;
    splitOptions(arguments, {QStringLiteral("--trash")}, options, paths);
    const bool toTrash = !options.isEmpty();
    if (paths.isEmpty()) {
        reportError(QStringLiteral("usage: vantrel-shell rm [--trash] PATH..."));
        return 2;
    }
    return runOperation(otDelete, paths, {}, toTrash ? ShowOptionBit(soAllowUndo) : TZavShowOptions(0));
}

}  // namespace cli
