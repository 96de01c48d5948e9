/*
 * Implements the natural order of names, the size texts, file-name masks and the folded form used
 * for finding; none of it keeps state between calls. compareNatural walks both names together:
 * when both sides reach ASCII digits, compareDigitRuns compares the two runs by value; any other
 * pair is compared by rank first and then by folded code unit. formatByteSize and formatKBSize
 * both start from magnitude, so the smallest qint64 also works. matchSpec folds the name once into
 * code points, splits the mask at ';' and tries each part with the iterative matchOneMask.
 */
#include "platform/text/TextServices.h"

#include <algorithm>
#include <QList>

namespace platform {

namespace {

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Blanks and punctuation before digits before letters, so "a-b" < "a1" < "ab"
// as in the usual file-manager order.
int rankOf(char16_t c)
{
    if (c < 128) {
        if (isAsciiDigit(c))
            return 1;
        // OR-ing 0x20 turns 'A'..'Z' into 'a'..'z' and leaves lowercase letters as they are, so
        // one range test covers both cases: 'G' (0x47) becomes 0x67 ('g').
        return ((c | 0x20) >= u'a' && (c | 0x20) <= u'z') ? 2 : 0;
    }
    const QChar ch(c);
    // Non-ASCII digits count as letters here (rank 2), not as digits, and each half of a surrogate
    // pair is ranked on its own.
    if (ch.isLetterOrNumber() || ch.isMark() || ch.isSurrogate())
        return 2;
    return 0;
}

char16_t folded(char16_t c)
{
    if (c < 128)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar::toCaseFolded(c);
}

int sign(qint64 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Compares the digit runs a[ai, aEnd) and b[bi, bEnd) by value. Runs of any
// length work: leading zeros are skipped and the significant digits compared
// first by count, then one by one, so nothing can overflow.
int compareDigitRuns(QStringView a, qsizetype ai, qsizetype aEnd, QStringView b, qsizetype bi,
                     qsizetype bEnd)
{
    // Leading zeros are skipped, so "007" and "7" compare equal and the caller moves past both
    // runs. For "010" against "9", the significant parts "10" and "9" differ in length, so the
    // answer is 1 without looking at any digit.
    while (ai < aEnd && a[ai] == u'0')
        ++ai;
    while (bi < bEnd && b[bi] == u'0')
        ++bi;
    const qsizetype aLen = aEnd - ai;
    const qsizetype bLen = bEnd - bi;
    if (aLen != bLen)
        return aLen < bLen ? -1 : 1;
    // With equal lengths, the first differing digit decides, because '0'..'9' are ordered like
    // their values.
    for (; ai < aEnd; ++ai, ++bi) {
        if (a[ai] != b[bi])
            return a[ai] < b[bi] ? -1 : 1;
    }
    return 0;
}

QString groupDigits(quint64 value, const QLocale& locale)
{
    const QString digits = QString::number(value);
    const QString separator = locale.groupSeparator();
    QString out;
    out.reserve(digits.size() + digits.size() / 3 * separator.size());
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before every digit whose count of remaining digits is a multiple of
        // three: for "12057", i = 2 leaves 3, giving "12" + separator + "057".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

quint64 magnitude(qint64 size)
{
    // Works for the smallest qint64 too, whose negation does not fit.
    return size < 0 ? quint64(0) - quint64(size) : quint64(size);
}

bool matchOneMask(const QList<uint>& name, const QList<uint>& mask)
{
    // Greedy match with backtracking to the last '*': linear in practice and
    // never recursive, so hostile masks cannot exhaust the stack.
    qsizetype n = 0, m = 0, starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == uint('?') || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == uint('*')) {
            starMask = m++;
            starName = n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // '*'s left at the end of the mask match the empty rest of the name.
    while (m < mask.size() && mask[m] == uint('*'))
        ++m;
    return m == mask.size();
}

QList<uint> foldedCodePoints(QStringView text)
{
    // These are code points, so '?' stands for a whole character, even outside the BMP, and name
    // and mask are folded alike.
    QList<uint> out = text.toUcs4();
    for (uint& c : out)
        c = QChar::toCaseFolded(char32_t(c));
    return out;
}

}  // namespace

int compareNatural(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char16_t ca = a[i].unicode();
        const char16_t cb = b[j].unicode();
        // If only one side is at a digit, the rank comparison below decides instead: a digit sorts
        // before a letter.
        if (isAsciiDigit(ca) && isAsciiDigit(cb)) {
            qsizetype iEnd = i, jEnd = j;
            while (iEnd < a.size() && isAsciiDigit(a[iEnd].unicode()))
                ++iEnd;
            while (jEnd < b.size() && isAsciiDigit(b[jEnd].unicode()))
                ++jEnd;
            if (const int c = compareDigitRuns(a, i, iEnd, b, j, jEnd))
                return c;
            i = iEnd;
            j = jEnd;
            continue;
        }
        // Identical units need no rank or folding.
        if (ca == cb) {
            ++i;
            ++j;
            continue;
        }
        const int ra = rankOf(ca);
        const int rb = rankOf(cb);
        if (ra != rb)
            return ra < rb ? -1 : 1;
        const char16_t fa = folded(ca);
        const char16_t fb = folded(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name runs out first, the shorter sorts first: "file" against "file1" ends with 0
    // against 1 unit left, giving -1.
    return sign(qint64(a.size() - i) - qint64(b.size() - j));
}

QString formatByteSize(qint64 size, const QLocale& locale)
{
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    const quint64 value = magnitude(size);
    const QString minus = size < 0 ? QStringLiteral("-") : QString();
    if (value < 1024)
        return minus + QString::number(value) + QStringLiteral(" bytes");

    // The smallest unit that brings the whole part below 1000; a value
    // between 1000 and 1023 of a unit is shown as 0.98 of the next one.
    int unit = 1;
    // Stops at unit 6 (EB). For 1048575 bytes, 1048575 >> 10 = 1023 is not below 1000, so the loop
    // goes on to unit 2, where the whole part is 0.
    while (unit < 6 && (value >> (10 * unit)) >= 1000)
        ++unit;
    const quint64 whole = value >> (10 * unit);
    const int decimals = whole >= 100 ? 0 : (whole >= 10 ? 1 : 2);
    // The product takes 128 bits because a size near 2^63 times 100 does not fit in 64. For 23450
    // bytes: whole part 22, one decimal, scale 10, 234500 >> 10 = 229, shown as "22.9".
    const unsigned __int128 scale = decimals == 0 ? 1 : (decimals == 1 ? 10 : 100);
    // Truncated, not rounded: 1340 bytes are "1.30 KB".
    const quint64 scaled = quint64((unsigned __int128)value * scale >> (10 * unit));
    QString number = QString::number(scaled / quint64(scale));
    if (decimals > 0) {
        QString fraction = QString::number(scaled % quint64(scale));
        // Pads the fraction to its width: a scaled 104 with scale 100 gives "4", padded to "04",
        // so the text is "1.04".
        fraction = fraction.rightJustified(decimals, u'0');
        number += locale.decimalPoint() + fraction;
    }
    // units starts at KB, hence unit - 1.
    return minus + number + u' ' + QLatin1String(units[unit - 1]);
}

QString formatKBSize(qint64 size, const QLocale& locale)
{
    const quint64 value = magnitude(size);
    // Rounds up: 1024 bytes give 1 KB and 1025 give 2.
    const quint64 kilobytes = value / 1024 + (value % 1024 ? 1 : 0);
    // Only non-negative counts below 1000 take this path, so at most three digits plus " KB" go
    // into the eight units.
    if (size >= 0 && kilobytes < 1000) {
        // No group separator to place: the common case of a listing, made
        // without asking the locale.
        char16_t text[8];
        int length = 0;
        if (kilobytes >= 100)
            text[length++] = char16_t(u'0' + kilobytes / 100);
        if (kilobytes >= 10)
            text[length++] = char16_t(u'0' + kilobytes / 10 % 10);
        text[length++] = char16_t(u'0' + kilobytes % 10);
        text[length++] = u' ';
        text[length++] = u'K';
        text[length++] = u'B';
        return QString(reinterpret_cast<const QChar*>(text), length);
    }
    return (size < 0 ? QStringLiteral("-") : QString()) + groupDigits(kilobytes, locale) +
           QStringLiteral(" KB");
}

bool matchSpec(QStringView name, QStringView mask)
{
    const QList<uint> foldedName = foldedCodePoints(name);
    // The name is folded once, outside the loop. The "*" and "*.*" parts are matched before
    // matchOneMask because "*.*" there would demand a dot.
    for (QStringView part : mask.split(u';')) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        if (part == u"*" || part == u"*.*")
            return true;
        if (matchOneMask(foldedName, foldedCodePoints(part)))
            return true;
    }
    return false;
}

QString foldForMatch(QStringView text)
{
    // Pure ASCII has no marks and folds by lowercasing, so it skips normalisation.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.toString().toLower();
    // NFD splits an accented letter into its base and a combining mark: "á" becomes "a" plus
    // U+0301, and dropping the mark leaves "a".
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        folded += c;
    }
    return folded.toCaseFolded();
}

}  // namespace platform
