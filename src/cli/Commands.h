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
// A command's arguments: those in `known` before the first "--" are its
// options; every other argument, and all after that "--", are its
// operands (so "rm -- --trash" removes a file named "--trash").
void splitOptions(const QStringList& arguments, const QStringList& known, QStringList& options,
                  QStringList& operands);

}  // namespace cli
