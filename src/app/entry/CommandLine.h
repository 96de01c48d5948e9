#pragma once

// The program's command line:
//   vantrelfd [--open-record] [RECORD-OR-PATH ...]
//   vantrelfd --help | --version
// and how each argument becomes a place to open.

#include <QString>
#include <QStringList>

namespace app::entry {

struct CommandLine {
    // --help, --version or a wrong option: print `output` (to stdout when
    // exitCode is 0, else to stderr) and end with exitCode before any
    // window or service exists.
    bool exitNow = false;
    int exitCode = 0;
    QString output;

    bool openRecordField = false;
    // The arguments as given, in order.
    QStringList places;
};

// `arguments` as main() received them, the program's name first. Needs no
// application object: --help works without a display.
CommandLine parseCommandLine(const QStringList& arguments);

struct Place {
    QString path;     // absolute, cleaned; empty when nothing was found
    QString problem;  // what to tell the user when nothing was found
};

// What a command-line argument names. A path that exists (relative ones
// from `workingDir`) is that path, taken literally: "*" and "?" are legal
// in Linux names, never a mask. Otherwise it names a record folder below
// `workspaceRoot`: the folder of exactly that name, else the one folder
// whose name differs only in case (a name typed from a paper form need not
// match the folder's capitals; two such folders make it ambiguous).
// A path on a slow volume is not asked about: after a record name had its
// chance it is taken at its word, and the window finds out whether it is
// there on that volume's threads.
Place resolvePlace(const QString& argument, const QString& workingDir, const QString& workspaceRoot);

struct Places {
    QStringList paths;
    QStringList problems;
};
Places resolvePlaces(const QStringList& arguments, const QString& workingDir, const QString& workspaceRoot);

}  // namespace app::entry
