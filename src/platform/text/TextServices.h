#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

// Text services the shell components call on: the natural order of names,
// size texts and file-name masks. Pure functions, safe on any thread.
namespace platform {

// Natural order of names, as file managers show them: runs of ASCII digits
// compare by their value ("file9" < "file10"), everything else compares
// case-insensitively, character by character. Blanks and punctuation sort
// before digits, digits before letters. Names that differ only in case or in
// leading zeros compare equal (0): callers that need a strict order add their
// own tie-break. Answers <0, 0 or >0, and compareNatural(b, a) is always the
// negation of compareNatural(a, b).
int compareNatural(QStringView a, QStringView b);
inline int compareNatural(const QString& a, const QString& b)
{
    return compareNatural(QStringView(a), QStringView(b));
}

// Size as a short text: below 1024 in bytes ("532 bytes", "1000 bytes"),
// above with three significant digits, truncated, in the smallest unit that
// keeps the number below 1000: "1.30 KB", "22.9 KB", "2.28 MB", "0.99 MB"
// (1023 KB), "1.00 GB". Units are powers of 1024. Negative sizes
// keep their sign ("-1 bytes"), so a caller can recognise the unknown size.
QString formatByteSize(qint64 size, const QLocale& locale = QLocale());

// Size in whole kilobytes, rounded up, with group separators: "0 KB", "1 KB"
// for 1 byte, "12,057 KB". Negative sizes keep their sign ("-1 KB" for -1).
QString formatKBSize(qint64 size, const QLocale& locale = QLocale());

// The form in which typed words and names are compared when case and
// accents must not count: decomposed (NFD), marks dropped, case-folded, so
// "marlo" finds "Márlo" however its accent is spelled. Only for finding and
// ranking, never to decide which object a name means.
QString foldForMatch(QStringView text);

// Whether a file name matches a mask or a list of masks separated by ';'.
// '*' matches any run of characters (also none), '?' exactly one. Blanks
// around each mask are ignored, empty masks match nothing, and "*.*" matches
// every name, also one without a dot. Case-insensitive (Unicode simple case
// folding): masks only filter, they never decide which object is meant.
bool matchSpec(QStringView name, QStringView mask);
inline bool matchSpec(const QString& name, const QString& mask)
{
    return matchSpec(QStringView(name), QStringView(mask));
}

}  // namespace platform
