#pragma once

#include <QByteArray>
#include <QStringView>

#include <cstring>

// Sort keys of list items: a caption turned once into bytes whose plain
// byte order is the natural, case-insensitive order of captions (digit runs
// by value, "file2" < "file10"; blanks and punctuation before digits, digits
// before letters). Sorting 100,000 items on such keys is several times
// faster than comparing the captions pairwise. Pure functions, any thread,
// no failures.
namespace framework {

// Byte layout, so that callers can build keys that extend a caption's key:
// per UTF-16 unit that is not an ASCII digit a class byte (kPunctuation or
// kLetter) and the case-folded unit in two bytes, big-endian; per run of
// ASCII digits kDigits, the count of significant digits (leading zeros
// dropped, at most 255) and those digits in ASCII. A caption that starts
// with a text not ending in a digit has a key that starts with that text's
// key.
inline constexpr char kSortKeyPunctuation = 1;
inline constexpr char kSortKeyDigits = 2;
inline constexpr char kSortKeyLetter = 3;

QByteArray naturalSortKey(QStringView text);

// <0, 0 or >0 in plain byte order.
inline int compareSortKeys(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = qMin(a.size(), b.size());
    if (n > 0) {
        if (const int c = std::memcmp(a.constData(), b.constData(), size_t(n)))
            return c;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

inline bool sortKeyStartsWith(const QByteArray& key, const QByteArray& prefix)
{
    return key.size() >= prefix.size() &&
           (prefix.isEmpty() || std::memcmp(key.constData(), prefix.constData(), size_t(prefix.size())) == 0);
}

}  // namespace framework
