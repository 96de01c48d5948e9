/*
 * Tests the natural sort key, the caption-prefix search behind type-ahead, the type-ahead buffer
 * and the row batch. Search results are checked against firstStartingWith, a plain pass over the
 * rows, in every order the model can be in: sorted by caption either way, by another key, unsorted
 * after a rename, and after rows come and go one by one. TypeAheadBuffer is given explicit
 * millisecond times, so its tests need no clock, and ListRowBatch reports merged ranges on flush
 * or from a zero-time timer.
 */
#include "framework/ListCaptionSearch.h"
#include "framework/ListModel.h"
#include "framework/ListRowBatch.h"
#include "framework/ListSortKey.h"
#include "framework/ListTypeAhead.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <random>

using framework::compareSortKeys;
using framework::ListModel;
using framework::naturalSortKey;

namespace {

// Only the sign of compareSortKeys is compared, so results of any size count the same.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

QStringList captionsOf(const ListModel& model)
{
    QStringList out;
    for (int row = 0; row < model.count(); ++row)
        out << model.item(row)->caption();
    return out;
}

// The oracle for type-ahead: a plain pass over the rows on screen.
int firstStartingWith(const ListModel& model, const QString& prefix, int afterRow)
{
    // Example: with matches at rows 2 and 5, afterRow 3 gives 5, afterRow 5 wraps to 2, afterRow
    // -1 gives 2; no match gives -1.
    int first = -1;
    for (int row = 0; row < model.count(); ++row) {
        if (!model.item(row)->caption().startsWith(prefix, Qt::CaseInsensitive))
            continue;
        if (row > afterRow)
            return row;
        if (first < 0)
            first = row;
    }
    return first;
}

}  // namespace

// Names in the order a file manager shows them; every pair of keys must
// compare the way the positions do, in both directions.
TEST(ListSortKey, OrdersNaturallyAndIgnoresCase)
{
    // Each name must sort after all names before it: a leading blank, then punctuation, digits by
    // value, letters, and the accented word last.
    const QStringList ordered = {
        " lead blank", "!bang",  "007",      "8",       "9",        "10",    "a",     "A1",
        "a2",          "a10",    "a10b",     "a10c",    "A100",     "ab",    "file", "file 2",
        "file1",       "file1a", "FILE2",    "file9",   "file10",   "file100", "x",  "\u00e9t\u00e9",
    };
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        for (qsizetype j = 0; j < ordered.size(); ++j) {
            // Example: i = 3 ("8") against j = 5 ("10") expects -1, so "8" must come before "10"
            // although '1' < '8'.
            const int expected = sign(int(i) - int(j));
            EXPECT_EQ(sign(compareSortKeys(naturalSortKey(ordered[i]), naturalSortKey(ordered[j]))), expected)
                << ordered[i].toStdString() << " vs " << ordered[j].toStdString();
        }
    }
    // Case and leading zeros alone do not order.
    EXPECT_EQ(naturalSortKey(u"File007"), naturalSortKey(u"fILE7"));
}

TEST(ListCaptionSearch, TypedPrefixesFindTheFirstItemOnScreen)
{
    ListModel model;
    for (const char* caption : {"file10", "File2", "file1", "alpha", "beta 3", "beta 20", "file1a", "Beta"})
        model.add(QString::fromUtf8(caption));
    model.sortByCaption();
    ASSERT_EQ(captionsOf(model),
              (QStringList{"alpha", "Beta", "beta 3", "beta 20", "file1", "file1a", "File2", "file10"}));

    const struct {
        const char* typed;
        const char* found;  // null: none
    } cases[] = {
        {"f", "file1"},   {"FILE1", "file1"},   {"file1a", "file1a"}, {"file10", "file10"},
        {"file2", "File2"}, {"file3", nullptr}, {"b", "Beta"},        {"beta 2", "beta 20"},
        {"BETA ", "beta 3"}, {"x", nullptr},    {"", "alpha"},
    };
    for (const bool descending : {false, true}) {
        model.sortByCaption(descending);
        for (const auto& c : cases) {
            const QString typed = QString::fromUtf8(c.typed);
            const int row = framework::findCaptionPrefix(model.captionOrder(), typed);
            EXPECT_EQ(row, firstStartingWith(model, typed, -1)) << c.typed << (descending ? " descending" : "");
            // Descending, only agreement with the plain pass is checked, since which caption comes
            // first then depends on the direction.
            if (descending)
                continue;
            ASSERT_EQ(row >= 0, c.found != nullptr) << c.typed;
            if (c.found) {
                EXPECT_EQ(model.item(row)->caption(), QString::fromUtf8(c.found)) << c.typed;
            }
        }
    }
}

// Random captions with digits, blanks and case, in each kind of order the
// list can be in, against the plain pass over the rows.
TEST(ListCaptionSearch, AgreesWithAPlainPassInEveryOrder)
{
    // A fixed seed makes the random captions and prefixes the same on every run.
    std::mt19937 random(7);
    // Digits, a blank, and letters in both cases, including one beyond ASCII, exercise numeric
    // runs and case folding.
    const QString alphabet = QStringLiteral("aB10 9x\u00c4\u00e4");
    const auto text = [&](int maxLength) {
        QString s;
        // Length runs from 0 to maxLength inclusive, so empty captions and empty sub-items occur.
        const int length = int(random() % unsigned(maxLength + 1));
        for (int i = 0; i < length; ++i)
            s += alphabet[int(random() % unsigned(alphabet.size()))];
        return s;
    };
    ListModel model;
    for (int i = 0; i < 400; ++i)
        model.add(text(6))->setSubItem(0, text(3));
    QStringList prefixes = {"", "0", "00", "1", "10", "a1", "a0", "B 9"};
    for (int i = 0; i < 150; ++i)
        prefixes << text(4) << model.item(int(random() % 400))->caption().left(int(random() % 5));

    const std::function<void()> orders[] = {
        [&] { model.sortByCaption(false); },
        [&] { model.sortByCaption(true); },
        [&] { model.sortByKey([](const framework::ListItem& it) { return naturalSortKey(it.subItems().value(0)); }); },
        [&] { model.item(3)->setCaption(QStringLiteral("a10")); },  // no longer sorted
        // Rows coming and going one by one while the index exists, some
        // with a caption the list already has.
        [&] {
            for (int i = 0; i < 30; ++i) {
                // count() + 1 choices let a row also be appended at the end.
                const int row = int(random() % unsigned(model.count() + 1));
                model.insert(row, i % 3 ? text(6) : model.item(int(random() % 400))->caption());
            }
        },
        [&] {
            for (int i = 0; i < 30; ++i)
                model.remove(int(random() % unsigned(model.count())));
        },
    };
    for (const auto& order : orders) {
        order();
        for (const QString& prefix : prefixes) {
            // In most of the orders 400 rows remain, so 399 is the last row and any match must
            // wrap to the first.
            for (const int after : {-1, 0, 57, 399}) {
                EXPECT_EQ(framework::findCaptionPrefix(model.captionOrder(), prefix, after),
                          firstStartingWith(model, prefix, after))
                    << prefix.toStdString() << " after " << after << " order " << int(model.order());
            }
        }
    }
}

TEST(TypeAheadBuffer, CollectsABurstStartsAnewAfterASecondAndCyclesOnRepeatedLetters)
{
    framework::TypeAheadBuffer buffer;
    const struct {
        const char* typed;
        qint64 at;
        const char* prefix;
        bool next;
    } steps[] = {
        {"f", 0, "f", false},      {"i", 300, "fi", false},   {"l", 1200, "fil", false},
        {"b", 2300, "b", false},   {"B", 2400, "b", true},    {"b", 2500, "b", true},
        {"e", 2600, "bbbe", false}, {"x", 9000, "x", false},
    };
    for (const auto& s : steps) {
        const auto search = buffer.type(QString::fromUtf8(s.typed), s.at);
        // Prefixes are compared in lower case, so the case the buffer keeps is not checked.
        EXPECT_EQ(search.prefix.toLower(), QString::fromUtf8(s.prefix).toLower()) << s.typed << " at " << s.at;
        EXPECT_EQ(search.next, s.next) << s.typed << " at " << s.at;
    }
}

TEST(ListRowBatch, ReportsSortedMergedRangesOnceOnFlushOrTimer)
{
    std::vector<std::pair<int, int>> reported;
    framework::ListRowBatch batch([&](int first, int last) { reported.emplace_back(first, last); });
    // The rows merge to 5-7, 20-21 and 49-50; the second 6 adds nothing.
    for (const int row : {21, 5, 7, 6, 50, 20, 6, 49})
        batch.add(row);
    EXPECT_TRUE(reported.empty());
    batch.flush();
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{5, 7}, {20, 21}, {49, 50}}));
    // A flush with nothing pending reports nothing.
    batch.flush();
    EXPECT_EQ(reported.size(), 3u);

    reported.clear();
    batch.add(3);
    // discard drops the pending 3 without reporting it.
    batch.discard();
    batch.add(9);
    // Adding arms the zero-time timer, so processing events reports only the 9 added after the
    // discard.
    QCoreApplication::processEvents();  // the 0 ms timer
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{9, 9}}));
}
