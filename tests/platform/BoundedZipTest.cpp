// The bounded zip reader under the office readers and the thumbnails: each
// limit refuses the package or entry that passes it, and a changed entry is
// caught by its CRC.
#include "TestEnvironment.h"

#include "data/ZipWriter.h"
#include "platform/documents/BoundedZip.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::ZipError;
using platform::ZipLimits;
using platform::ZipPackage;

namespace {

// Each open writes the bytes to a new file named by the counter (p1.zip, p2.zip, …), so no two
// packages in a test share a file. The package is given only the descriptor, which is why the
// QFile is kept as a member.
class BoundedZip : public ::testing::Test {
protected:
    // Opens `bytes` as a package with `limits`; the file stays open.
    bool open(ZipPackage& package, const QByteArray& bytes)
    {
        file.setFileName(tree.createFile(QStringLiteral("p%1.zip").arg(++count), bytes));
        return file.open(QIODevice::ReadOnly) && package.open(file.handle());
    }
    testenv::TempTree tree;
    QFile file;
    int count = 0;
};

TEST_F(BoundedZip, EachLimitRefusesWhatPassesIt)
{
    // Five entries hold 100 + 200 + 300 + 0 + 1 = 601 bytes, so each limit below can be set just
    // under what one entry or one run of reads needs.
    const QByteArray five = zipBytes({{"a", QByteArray(100, 'a')},
                                      {"b", QByteArray(200, 'b')},
                                      {"c", QByteArray(300, 'c')},
                                      {"d", QByteArray(), true},
                                      {"e", "e"}});
    const struct {
        const char* what;
        ZipLimits limits;
        bool opens;
        // Order matters because the total limit counts what earlier reads of the same package
        // inflated.
        QList<std::pair<const char*, ZipError>> reads;  // in this order
    } cases[] = {
        {"within every limit", {5, 300, 600}, true,
         {{"a", ZipError::None}, {"b", ZipError::None}, {"c", ZipError::None}, {"d", ZipError::Empty},
          {"x", ZipError::Missing}}},
        {"too many entries", {4, 300, 600}, false, {}},
        {"an entry too large", {5, 250, 600}, true, {{"c", ZipError::TooLarge}, {"b", ZipError::None}}},
        // 100 + 200 inflated; 300 more would pass the total of 550.
        {"the total reached", {5, 300, 550}, true,
         {{"a", ZipError::None}, {"b", ZipError::None}, {"c", ZipError::TooLarge}, {"e", ZipError::None}}},
    };
    // Each case builds a fresh package, so the inflated total never carries over from the previous
    // case.
    for (const auto& c : cases) {
        ZipPackage package(c.limits);
        ASSERT_EQ(open(package, five), c.opens) << c.what;
        if (!c.opens) {
            // A refused open reports TooLarge even when it is the entry count that was passed.
            EXPECT_EQ(package.error(), ZipError::TooLarge) << c.what;
        }
        for (const auto& [name, error] : c.reads) {
            ZipError why = ZipError::None;
            const QByteArray bytes = package.read(name, &why);
            EXPECT_EQ(why, error) << c.what << ": " << name;
            // A read gives bytes only when it succeeds; the empty entry d fails with Empty rather
            // than returning an empty success.
            EXPECT_EQ(bytes.isEmpty(), error != ZipError::None) << c.what << ": " << name;
        }
    }
}

TEST_F(BoundedZip, AChangedEntryIsCorruptAndNoZipIsNoPackage)
{
    const QByteArray text = "the crane arrives on Monday";
    QByteArray bytes = zipBytes({{"stored.txt", text, true}});
    // Index 4 is the 'c' of "crane", so the size is unchanged, the package still opens, and only
    // the CRC check on reading can notice.
    bytes[bytes.indexOf(text) + 4] = 'C';  // past the CRC's back
    ZipPackage changed;
    ASSERT_TRUE(open(changed, bytes));
    ZipError why = ZipError::None;
    EXPECT_TRUE(changed.read("stored.txt", &why).isEmpty());
    EXPECT_EQ(why, ZipError::Corrupt);

    ZipPackage none;
    // The bytes start like a zip's local header but hold no directory, so opening fails as
    // Corrupt, and reads on that package fail the same way.
    EXPECT_FALSE(open(none, "PK\x03\x04 and then nothing of a zip"));
    EXPECT_EQ(none.error(), ZipError::Corrupt);
    EXPECT_EQ(none.read("stored.txt", &why), QByteArray());
    EXPECT_EQ(why, ZipError::Corrupt);
}

}  // namespace
