#pragma once

#include <QString>
#include <QStringList>

// The commands of vantrel-shell. Each returns the process exit code and
// writes its errors to stderr.
namespace cli {

// ls [--details] [--all] PATH
int listCommand(const QStringList& arguments);
// thumb PATH OUT.png SIZE
int thumbCommand(const QStringList& arguments);

// Prints "vantrel-shell: <message>" to stderr.
void reportError(const QString& message);
// A command-line path as an absolute path (relative ones against the
// working directory), its bytes kept.
QString absoluteArgumentPath(const QString& path);

}  // namespace cli
