/*
 * Turns the program's arguments into a CommandLine and each positional argument into a place to
 * open. parseCommandLine settles --help, --version and option errors into text plus an exit code,
 * and otherwise passes the positional arguments through untouched. resolvePlace tries an existing
 * path first, then a record folder under the workspace root (exact name, else one unique
 * case-insensitive match), and last a path on a slow volume taken unchecked. resolvePlaces runs
 * resolvePlace over every argument, keeps the first of duplicate paths in order and gathers one
 * problem for each argument that named nothing.
 */
#include "app/entry/CommandLine.h"

#include "platform/posix/FileNameCodec.h"
#include "shell/FolderLister.h"

#include <QCommandLineParser>
#include <QDir>

#include <sys/stat.h>

namespace app::entry {

namespace {

// Stands in as the program name when `arguments` is empty, since the parser treats the first
// element as the program and skips it.
const QString kProgram = QStringLiteral("vantrelfd");

QString helpText()
{
    return QStringLiteral(
        "Usage: vantrelfd [--open-record] [RECORD-OR-PATH ...]\n"
        "Opens the document workspace. Each RECORD-OR-PATH is a file or folder\n"
        "(shown in its record's panel when it lies in one) or the name of a\n"
        "record folder of the workspace. When the workspace is open already,\n"
        "its window opens them and this command ends.\n"
        "\n"
        "Options:\n"
        "  --open-record  put the keyboard focus into the \"Open record\" field\n"
        "  -h, --help     show this text and end\n"
        "  -v, --version  show the version and end\n");
}

// Uses stat, so a link to a folder counts as a folder; the name goes to the kernel as its raw
// bytes.
bool isDirectory(const QString& path)
{
    struct stat st{};
    return ::stat(platform::encodeFileName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The name itself, also a link that leads nowhere.
bool exists(const QString& path)
{
    struct stat st{};
    return ::lstat(platform::encodeFileName(path).constData(), &st) == 0;
}

// The record folder of that name: exactly, else the one of that name in
// other capitals. Empty when there is none or more than one.
QString findRecord(const QString& name, const QString& root)
{
    // Rejecting '/', "." and ".." keeps the match to one direct child of `root`; "." or ".." would
    // otherwise name the root or its parent.
    if (root.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return {};
    const QString exact = root + QLatin1Char('/') + name;
    if (isDirectory(exact))
        return exact;
    QString found;
    // Hidden is included so that a record folder whose name starts with a dot can still be matched
    // in other capitals.
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& folder : folders) {
        if (folder.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!found.isEmpty())
            return {};  // "order 1" with both "Order 1" and "ORDER 1": the user must say which
        found = root + QLatin1Char('/') + folder;
    }
    return found;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    QCommandLineParser parser;
    // With this mode "-help" is read as "--help" rather than as the single-letter options h, e, l
    // and p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption openRecord(QStringLiteral("open-record"));
    parser.addOptions({help, version, openRecord});
    // parse, unlike process, does not end the program, so an unknown option comes back here as
    // stderr text with exit code 2.
    if (!parser.parse(arguments.isEmpty() ? QStringList{kProgram} : arguments)) {
        line.exitNow = true;
        line.exitCode = 2;
        line.output = QStringLiteral("vantrelfd: %1\nTry 'vantrelfd --help'.\n").arg(parser.errorText());
        return line;
    }
    // Help is checked before version, so "--version --help" prints the help text.
    if (parser.isSet(help)) {
        line.exitNow = true;
        line.output = helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.exitNow = true;
        line.output = QStringLiteral("vantrelfd %1\n").arg(QStringLiteral(VANTRELFD_VERSION));
        return line;
    }
    line.openRecordField = parser.isSet(openRecord);
    line.places = parser.positionalArguments();
    return line;
}

Place resolvePlace(const QString& argument, const QString& workingDir, const QString& workspaceRoot)
{
    Place place;
    if (argument.isEmpty()) {
        place.problem = QStringLiteral("An empty name names no record or path.");
        return place;
    }
    const QString absolute = QDir::isAbsolutePath(argument) ? argument : workingDir + QLatin1Char('/') + argument;
    // When the cleaned path lies on a slow volume, its existence is not asked, and the argument
    // falls through to the record lookup first.
    const QString slowVolume = shell::FolderLister::SlowVolumeOf(QDir::cleanPath(absolute));
    if (slowVolume.isEmpty()) {
        if (exists(absolute)) {
            place.path = QDir::cleanPath(absolute);
            return place;
        }
    }
    QString name = argument;
    // "Order 1/" becomes "Order 1"; a lone "/" is kept as it is, and findRecord then rejects it
    // because it contains a slash.
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    // A workspace root on a slow volume is never listed, so on such a root no argument resolves as
    // a record name.
    const QString record = shell::FolderLister::IsSlow(workspaceRoot) ? QString() : findRecord(name, workspaceRoot);
    if (!record.isEmpty()) {
        place.path = record;
        return place;
    }
    // The record lookup failed, so the unchecked slow-volume path is used and the window finds out
    // later whether it exists.
    if (!slowVolume.isEmpty()) {
        place.path = QDir::cleanPath(absolute);
        return place;
    }
    place.problem = QStringLiteral("\"%1\" is neither a record of the workspace nor a file or folder.").arg(argument);
    return place;
}

Places resolvePlaces(const QStringList& arguments, const QString& workingDir, const QString& workspaceRoot)
{
    Places places;
    for (const QString& argument : arguments) {
        const Place place = resolvePlace(argument, workingDir, workspaceRoot);
        // A failing argument adds a problem every time it appears, while a repeated path is kept
        // only once, at its first position.
        if (place.path.isEmpty())
            places.problems << place.problem;
        else if (!places.paths.contains(place.path))
            places.paths << place.path;
    }
    return places;
}

}  // namespace app::entry
