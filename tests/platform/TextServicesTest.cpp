/*
 * Tests three text helpers by checking tables of inputs against expected results: natural ordering
 * of names, byte-size texts, and file-name mask matching. Each table is walked in a loop, and
 * SCOPED_TRACE names the failing input. The ordering tests check single comparisons in both
 * directions, then a whole sorted list. The size tests use the C locale for fixed expected
 * strings, with one German check for separators. The mask tests cover case, blanks, empty masks
 * and characters outside the Basic Multilingual Plane.
 */
#include "platform/text/TextServices.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace platform;

namespace {

// Reduces a comparison result to -1, 0 or 1, so only the sign is checked. For example, sign(-7) is
// -1.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

TEST(CompareNatural, OrdersAndIsAntisymmetric)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int expected;
    } cases[] = {
        {u"file9", u"file10", -1},
        {u"file10", u"file10", 0},
        {u"File10", u"file10", 0},         // case is ignored, the caller breaks the tie
        {u"a007", u"a7", 0},               // leading zeros do not count
        {u"a2b10", u"a2b9", 1},
        {u"x99999999999999999999999", u"x100000000000000000000000", -1},  // beyond 64 bits
        {u"abc", u"abcd", -1},
        {u"", u"a", -1},
        {u"", u"", 0},
        {u"a-b", u"a1", -1},               // punctuation before digits
        {u"a1", u"ab", -1},                // digits before letters
        {u"1", u"a", -1},
        {u"Order 1234", u"Order 987", 1},
        {u"\u00c4rger", u"\u00e4rger", 0},  // Unicode case folding
        {u"b", u"A", 1},
    };
    // Each pair is compared both ways.
    for (const Case& c : cases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        SCOPED_TRACE(a.toStdString() + " vs " + b.toStdString());
        EXPECT_EQ(sign(compareNatural(a, b)), c.expected);
        // Swapping the arguments must flip the sign. An expected 0 stays 0, because -0 equals 0.
        EXPECT_EQ(sign(compareNatural(b, a)), -c.expected);
    }
}

TEST(CompareNatural, SortsANameListTheWayAUserExpects)
{
    QStringList names = {u"img12.jpg"_qs, u"IMG2.jpg"_qs, u"img1.jpg"_qs, u"img10.jpg"_qs,
                         u"img1a.jpg"_qs, u"_notes"_qs};
    // compareNatural(a, b) < 0 serves as the less-than comparator for std::sort.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return compareNatural(a, b) < 0; });
    // "_notes" sorts first because punctuation comes before letters. "img1.jpg" precedes
    // "img1a.jpg" because at 'a' against '.', punctuation sorts first. "IMG2" precedes "img10"
    // because 2 < 10 as numbers, whatever the case.
    EXPECT_EQ(names, (QStringList{u"_notes"_qs, u"img1.jpg"_qs, u"img1a.jpg"_qs, u"IMG2.jpg"_qs,
                                  u"img10.jpg"_qs, u"img12.jpg"_qs}));
}

TEST(FormatSize, ByteAndKilobyteTexts)
{
    // The C locale fixes ',' as the thousands separator and '.' as the decimal point, so the
    // expected strings do not depend on the machine.
    const QLocale c = QLocale::c();
    const struct {
        qint64 size;
        const char* bytes;
        const char* kilobytes;
    } cases[] = {
        {0, "0 bytes", "0 KB"},
        {1, "1 bytes", "1 KB"},
        {532, "532 bytes", "1 KB"},
        {1023, "1023 bytes", "1 KB"},
        {1024, "1.00 KB", "1 KB"},
        {1025, "1.00 KB", "2 KB"},
        {1340, "1.30 KB", "2 KB"},            // truncated, not rounded
        {23506, "22.9 KB", "23 KB"},
        {1022976, "999 KB", "999 KB"},        // the most KB without a separator
        {1047552, "0.99 MB", "1,023 KB"},     // 1023 KB: past 999 the next unit
        {2400016, "2.28 MB", "2,344 KB"},
        {12345678, "11.7 MB", "12,057 KB"},
        {qint64(1) << 30, "1.00 GB", "1,048,576 KB"},
        {std::numeric_limits<qint64>::max(), "7.99 EB", "9,007,199,254,740,992 KB"},
        {-1, "-1 bytes", "-1 KB"},
    };
    // Worked example: 1340 / 1024 = 1.308..., which shows as "1.30 KB". The KB text rounds up any
    // part, so 1025 bytes gives "2 KB".
    for (const auto& c2 : cases) {
        SCOPED_TRACE(c2.size);
        EXPECT_EQ(formatByteSize(c2.size, c).toStdString(), c2.bytes);
        EXPECT_EQ(formatKBSize(c2.size, c).toStdString(), c2.kilobytes);
    }
    // The qint64 minimum has no positive counterpart, so only non-empty text is required.
    EXPECT_FALSE(formatByteSize(std::numeric_limits<qint64>::min(), c).isEmpty());
}

TEST(FormatSize, FollowsTheLocaleSeparators)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // With the German locale, the decimal point becomes ',' and the thousands separator becomes
    // '.'.
    EXPECT_EQ(formatByteSize(1340, german), u"1,30 KB"_qs);
    EXPECT_EQ(formatKBSize(12345678, german), u"12.057 KB"_qs);
}

TEST(MatchSpec, MasksAndMaskLists)
{
    const struct {
        const char16_t* name;
        const char16_t* mask;
        bool matches;
    } cases[] = {
        {u"photo.JPG", u"*.jpg", true},        // masks ignore case
        {u"photo.jpeg", u"*.jpg", false},
        {u"README", u"*.*", true},            // "*.*" also takes names without a dot
        {u"README", u"*", true},
        {u"a.txt", u"?.txt", true},
        {u"ab.txt", u"?.txt", false},
        {u".txt", u"*.txt", true},
        {u"report.doc", u"*.txt;*.doc", true},
        {u"report.doc", u"*.txt; *.doc ", true},  // blanks around masks are ignored
        {u"report.doc", u"*.txt;;", false},       // empty masks match nothing
        {u"report.doc", u"", false},
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"*a*a*a*a*a*a*a*a*c", false},
        {u"x\U0001F600y", u"x?y", true},          // '?' is one character, not one code unit
        {u"\u00c4rger.TXT", u"\u00e4*.txt", true},
        {u"name", u"na", false},
        {u"na", u"name", false},
    };
    // Each mask is built from UTF-16, so a character outside the Basic Multilingual Plane stays a
    // surrogate pair.
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        const QString mask = QString::fromUtf16(c.mask);
        SCOPED_TRACE(name.toStdString() + " / " + mask.toStdString());
        // The long "*a*...*c" mask must fail, because the name has no 'c'.
        EXPECT_EQ(matchSpec(name, mask), c.matches);
    }
}
