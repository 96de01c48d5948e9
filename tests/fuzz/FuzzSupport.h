#pragma once

// What the fuzz targets share: the input as a QByteArray, an input cut into
// several fields (one per format a data object offers), and a check that
// stops the run with a message when a property of the parser's result does
// not hold, so that libFuzzer keeps the input as a crash.
//
// One thread (libFuzzer calls a target from one thread).

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Fields are separated by this line, so that seeds stay readable text.
inline constexpr char kFieldSeparator[] = "\n\x1e\n";

// Exactly `count` fields (missing ones empty, extra separators stay in the
// last field).
inline QList<QByteArray> splitFields(const QByteArray& input, int count)
{
    QList<QByteArray> fields;
    qsizetype at = 0;
    const qsizetype separatorSize = qsizetype(sizeof kFieldSeparator - 1);
    while (fields.size() < count - 1) {
        const qsizetype next = input.indexOf(kFieldSeparator, at);
        if (next < 0)
            break;
        fields.append(input.mid(at, next - at));
        at = next + separatorSize;
    }
    fields.append(input.mid(at));
    while (fields.size() < count)
        fields.append(QByteArray());
    return fields;
}

inline QByteArray joinFields(const QList<QByteArray>& fields)
{
    return fields.join(QByteArray(kFieldSeparator));
}

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char* what)
{
    if (!holds)
        fail(what);
}

}  // namespace fuzz
