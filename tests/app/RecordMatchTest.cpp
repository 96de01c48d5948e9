// Ranking record folder names against what a user types.
#include "app/records/RecordMatch.h"
#include "platform/text/TextServices.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

std::vector<RecordName> prepared(const QStringList& names)
{
    std::vector<RecordName> out;
    for (const QString& name : names)
        out.push_back(prepareRecordName(name));
    return out;
}

QStringList ranked(const std::vector<RecordName>& names, const QString& query, int limit = 20)
{
    QStringList out;
    for (int index : matchRecords(names, query, limit))
        out << names[size_t(index)].name;
    return out;
}

}  // namespace

TEST(RecordMatch, RanksNumberStartsThenWholeWordsThenWordStartsThenParts)
{
    const auto names = prepared({"Order 12345", "Order 1234", "Marlo (3241)", "Invoice 2018", "Estimate 1843",
                                 "Store", "M\u00E1rquez 1812", "Restore 18", "Order 100", "Order 9", "Order 10",
                                 "Estimate1850"});
    const struct {
        const char* query;
        QStringList expected;
        int limit = 20;
    } cases[] = {
        // The whole number first, then numbers it starts, never one that
        // merely holds the digits ("3241" has no "1234").
        {"1234", {"Order 1234", "Order 12345"}},
        // Digits inside a number ("2018") come after every number that
        // starts with them; equals in natural name order.
        {"18", {"Restore 18", "Estimate 1843", "Estimate1850", "M\u00E1rquez 1812", "Invoice 2018"}},
        {"store", {"Store", "Restore 18"}},
        {"est", {"Estimate 1843", "Estimate1850", "Restore 18"}},
        // Every term must match, wherever it stands.
        {"estimate 18", {"Estimate 1843", "Estimate1850"}},
        {"18 estimate", {"Estimate 1843", "Estimate1850"}},
        {"estim185", {"Estimate1850"}},
        {"order 99", {}},
        // Case and accents do not count, on either side.
        {"MARLO", {"Marlo (3241)"}},
        {"marq", {"M\u00E1rquez 1812"}},
        {"M\u00C1RQUEZ", {"M\u00E1rquez 1812"}},
        {"(3241)", {"Marlo (3241)"}},
        // Ties in natural order, cut at the limit.
        {"order", {"Order 9", "Order 10", "Order 100", "Order 1234", "Order 12345"}},
        {"order", {"Order 9", "Order 10"}, 2},
        {"", {}},
        {"  - ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ranked(names, QString::fromUtf8(c.query), c.limit), c.expected) << c.query << " limit " << c.limit;
}

TEST(RecordMatch, FoldsDecomposedAndComposedAccentsAlike)
{
    // "é" composed and as "e" with a combining acute accent.
    const auto names = prepared({QStringLiteral("Caf\u00E9 Ren\u00E9"), QStringLiteral("Cafe\u0301 Sto\u0308r")});
    EXPECT_EQ(ranked(names, "cafe"), (QStringList{"Caf\u00E9 Ren\u00E9", "Cafe\u0301 Sto\u0308r"}));
    EXPECT_EQ(ranked(names, "CAF\u00C9 st\u00F6r"), QStringList{"Cafe\u0301 Sto\u0308r"});
    EXPECT_EQ(platform::foldForMatch(u"\u00C5ngstr\u00F6m"), QStringLiteral("angstrom"));
}
