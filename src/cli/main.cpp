// vantrel-shell: lists folders and makes thumbnails through the shell
// namespace engine, as the components see them.
//
//   vantrel-shell ls [--details] [--all] PATH
//       one object a line: its in-folder display name, with --details
//       followed by the texts of the folder's default columns, tab-separated;
//       hidden objects only with --all.
//   vantrel-shell thumb PATH OUT.png SIZE
//       writes the thumbnail of PATH, at most SIZE x SIZE pixels; exit 1 when
//       the object has none.
//   vantrel-shell cp SRC... DEST / mv SRC... DEST / rm [--trash] PATH...
//   vantrel-shell watch PATH
//       file operations and change reports (cli/FileOpsCommands.h); each
//       SRC or PATH is one object, never a mask: '*' and '?' are part of
//       the name. "--" ends the options of every command.
//
// Names are printed as cli/EscapedText.h describes (\xNN for bytes that are
// no UTF-8). Errors go to stderr with a non-zero exit.
#include "cli/Commands.h"
#include "cli/EscapedText.h"
#include "cli/FileOpsCommands.h"

#include "framework/Exceptions.h"
#include "platform/posix/FileNameCodec.h"
#include "shell/ShellEngine.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace shell;

namespace cli {

void reportError(const QString& message)
{
    const QByteArray text = "vantrel-shell: " + message.toUtf8() + "\n";
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stderr);
}

QString absoluteArgumentPath(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')))
        return path;
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return path;
        buffer.resize(buffer.size() * 2);
    }
    QString dir = platform::decodeFileName(QByteArray(buffer.data()));
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + path;
}

void splitOptions(const QStringList& arguments, const QStringList& known, QStringList& options,
                  QStringList& operands)
{
    bool ended = false;
    for (const QString& argument : arguments) {
        if (!ended && argument == QLatin1String("--"))
            ended = true;
        else if (!ended && known.contains(argument))
            options << argument;
        else
            operands << argument;
    }
}

}  // namespace cli

namespace {

int usage()
{
    cli::reportError(QStringLiteral("usage: vantrel-shell ls [--details] [--all] PATH\n"
                                    "       vantrel-shell thumb PATH OUT.png SIZE\n"
                                    "       vantrel-shell cp SRC... DEST | mv SRC... DEST\n"
                                    "       vantrel-shell rm [--trash] PATH...\n"
                                    "       vantrel-shell watch PATH\n"
                                    "Each SRC and PATH names one object: '*' and '?' are part of the name, never a\n"
                                    "mask (the shell expands masks before the program starts); \"--\" ends the\n"
                                    "options (rm -- --trash removes a file named \"--trash\")."));
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Arguments keep their bytes: a name that is no UTF-8 must still name
    // its file.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << platform::decodeFileName(QByteArray(argv[i]));
    if (arguments.isEmpty())
        return usage();
    const QString command = arguments.takeFirst();
    // Commands without options still take "--" as the end of options.
    if (command != QLatin1String("ls") && command != QLatin1String("rm")) {
        QStringList options, operands;
        cli::splitOptions(arguments, {}, options, operands);
        arguments = operands;
    }

    int result = 2;
    try {
        LoadShellFunctions();
        InitShellEngine();
        try {
            if (command == QLatin1String("ls"))
                result = cli::listCommand(arguments);
            else if (command == QLatin1String("thumb"))
                result = cli::thumbCommand(arguments);
            else if (command == QLatin1String("cp"))
                result = cli::copyCommand(arguments);
            else if (command == QLatin1String("mv"))
                result = cli::moveCommand(arguments);
            else if (command == QLatin1String("rm"))
                result = cli::removeCommand(arguments);
            else if (command == QLatin1String("watch"))
                result = cli::watchCommand(arguments);
            else
                result = usage();
        } catch (const framework::Exception& error) {
            // Messages may hold a name: each line escaped like a listing.
            QStringList lines = error.message().split(QLatin1Char('\n'));
            for (QString& line : lines)
                line = QString::fromUtf8(cli::escaped(line));
            cli::reportError(lines.join(QLatin1Char('\n')));
            result = 2;
        }
        DoneShellEngine();
        UnloadShellFunctions();
    } catch (const framework::Exception& error) {
        cli::reportError(error.message());
        return 2;
    }
    return result;
}
