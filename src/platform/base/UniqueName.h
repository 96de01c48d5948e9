#pragma once

#include <QByteArray>

#include <functional>

// The one "first free name" step of the platform: "name", "name (2)",
// "name (3)", ... for a new folder or link, a Keep Both copy and a rename
// on collision. Plain functions on byte names, safe on any thread.
//
// Every candidate fits NAME_MAX (255 bytes): where " (n)" would make a
// name too long, the stem is shortened at a UTF-8 character boundary (the
// extension is kept when it leaves room for a stem). The search tries a
// bounded number of names and ends at the first answer other than "in use",
// so a full folder or a bad folder descriptor is an error, never a loop.
namespace platform {

// Names tried before the search gives up with EEXIST.
constexpr int kMaxFreeNameTries = 10000;

// "stem (n)extension", or "stem extension" for n == 1, shortened to fit
// NAME_MAX as described above.
QByteArray numberedName(const QByteArray& stem, const QByteArray& extension, int n);

// Tries numberedName(stem, extension, n) for n = first, first + 1, ...:
// `attempt` answers 0 (the name is taken for the new object: done), EEXIST
// (in use: next number) or any other errno (the search ends with it).
// Returns 0 with the name in `chosen`, or that errno (EEXIST when every
// tried name was in use).
int firstFreeName(const QByteArray& stem, const QByteArray& extension, int first,
                  const std::function<int(const QByteArray&)>& attempt, QByteArray& chosen);

// Makes a new object under the first free name of "base", "base (2)",
// "base (3)", ...: `make` tries one name and answers 0 or an errno value.
// 0 and the name used in `made`, or the error.
int makeUnderFreeName(const QByteArray& base, const std::function<int(const QByteArray&)>& make, QByteArray& made);

}  // namespace platform
