#pragma once

#include <QDateTime>
#include <QString>

#include <limits>

// The date-and-time texts of listing cells and tips: the locale's short
// date-time format of the local time, made from remembered parts because a
// details listing formats one per row (see docs/platform.md, "Date texts
// from parts").
// Threads: any; what is remembered is per thread.
// Failures: none; a missing date gives an empty text.
namespace platform {

// Milliseconds since the epoch that stand for "no date" (a file system that
// keeps no birth time, say).
inline constexpr qint64 kNoDateMSecs = std::numeric_limits<qint64>::min();

// Empty for an invalid time.
QString dateText(const QDateTime& time);
// The same for milliseconds since the epoch; kNoDateMSecs gives none.
QString dateTextOfMSecs(qint64 msecs);

}  // namespace platform
