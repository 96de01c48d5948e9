/*
 * Tests TVtShellLocator, which holds a folder as an id list, a path or a special-folder number,
 * and raises OnChange when that value changes. The fixture counts OnChange calls. That lets each
 * test check that setting an equal value is silent and setting a different one fires once. Other
 * tests write a locator out with WritePidl, read it back with ReadPidl and copy it with Assign.
 * They also feed ReadPidl damaged blobs, which must throw framework::Exception and leave both the
 * held folder and the change count untouched.
 */
#include "dialog/locator/VtShellLocator.h"
#include "framework/Exceptions.h"
#include "DialogFixture.h"

#include <QtEndian>

using namespace dialog;

namespace {

class LocatorTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Hooked after the base SetUp, so changes counts only the OnChange calls the test itself
        // causes.
        locator.OnChange = [this] { ++changes; };
    }
    TVtShellLocator locator;
    int changes = 0;
};

// Builds a stream laid out like WritePidl's: one zero lead byte, a four-byte little-endian item
// count, then the raw bytes. For count 3 and bytes "ab" the blob is seven bytes: 00, 03 00 00 00,
// 'a', 'b'. The count is written as given, so negative or oversized counts reach ReadPidl
// unchecked.
QByteArray listBlob(qint32 count, const QByteArray& bytes)
{
    QByteArray blob(1, '\0');
    char raw[4];
    qToLittleEndian<qint32>(count, raw);
    blob.append(raw, 4);
    return blob + bytes;
}

}  // namespace

TEST_F(LocatorTest, ChangesAreRaisedOnlyWhenTheFolderChanges)
{
    const auto a = listOf(tree.createDir(QStringLiteral("a")));
    const auto b = listOf(tree.createDir(QStringLiteral("b")));
    locator.SetIdList(a.get());
    EXPECT_EQ(changes, 1);
    // A fresh list for the same folder compares equal, so no change is raised although the pointer
    // differs.
    locator.SetIdList(listOf(tree(QStringLiteral("a"))).get());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(locator.Path(), tree(QStringLiteral("a")));
    locator.SetIdList(b.get());
    EXPECT_EQ(changes, 2);
    // Setting the same special folder twice raises one change, and the resulting id list maps back
    // to that number.
    locator.SetSpecialFolder(kComputerFolderNumber);
    locator.SetSpecialFolder(kComputerFolderNumber);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(SpecialFolderOfIdList(locator.IdList()), kComputerFolderNumber);
    locator.SetIdList(a.get());
    EXPECT_EQ(changes, 4);
    // Setting an id list leaves special-folder mode.
    EXPECT_EQ(locator.SpecialFolder(), kNoSpecialFolder);
    // A path that does not exist still counts as a change and leaves no id list behind.
    locator.SetPath(tree(QStringLiteral("missing")));
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(locator.IdList(), nullptr);
}

TEST_F(LocatorTest, AComparisonFailureStillRaisesOnChange)
{
    // Two lists the desktop cannot read: the comparison fails, and the
    // locator must not take the new one for the old.
    const char x[] = {'?', 'x'}, y[] = {'?', 'y'};
    platform::IdListPtr first(platform::idListMakeItem(x, 2));
    platform::IdListPtr second(platform::idListMakeItem(y, 2));
    // The rest of the test relies on this comparison failing; the ASSERT stops the test if it
    // succeeds.
    ASSERT_EQ(CompareIdLists(first.get(), second.get()), kCompareFailed);
    locator.SetIdList(first.get());
    locator.SetIdList(second.get());
    // A failed comparison is treated as a difference, so each of the two sets raises a change.
    EXPECT_EQ(changes, 2);
    // The same bytes again are no change.
    locator.SetIdList(second.get());
    EXPECT_EQ(changes, 2);
}

TEST_F(LocatorTest, StreamsAndAssigns)
{
    locator.SetIdList(listOf(tree.createDir(QStringLiteral("docs"))).get());
    TVtShellLocator copy;
    // A round trip through the byte stream must keep both equality and the path.
    copy.ReadPidl(locator.WritePidl());
    EXPECT_TRUE(copy.Equals(locator));
    EXPECT_EQ(copy.Path(), tree(QStringLiteral("docs")));

    locator.SetSpecialFolder(40);
    copy.ReadPidl(locator.WritePidl());
    EXPECT_EQ(copy.LocatorMode(), TVtShellLocator::lmSpecialFolder);
    EXPECT_EQ(copy.SpecialFolder(), 40);

    // A zero-count list with no bytes is read back as special-folder mode with number 0.
    copy.ReadPidl(listBlob(0, {}));
    EXPECT_EQ(copy.LocatorMode(), TVtShellLocator::lmSpecialFolder);
    EXPECT_EQ(copy.SpecialFolder(), 0);

    int copyChanges = 0;
    copy.OnChange = [&] { ++copyChanges; };
    // Assigning an equal locator twice raises OnChange only once.
    copy.Assign(&locator);
    copy.Assign(&locator);
    EXPECT_EQ(copyChanges, 1);
    copy.SetIdList(listOf(tree.path()).get());
    // Setting a different list and then clearing with Assign(nullptr) are two changes, giving 3,
    // and the copy ends with no value.
    copy.Assign(nullptr);
    EXPECT_EQ(copyChanges, 3);
    EXPECT_FALSE(copy.HasValue());
}

TEST_F(LocatorTest, DamagedStreamsAreRefusedAndChangeNothing)
{
    locator.SetIdList(listOf(tree.createDir(QStringLiteral("kept"))).get());
    const QByteArray good = locator.WritePidl();
    // Skips the five header bytes (lead byte plus count) so the list bytes can be reused in forged
    // blobs.
    const QByteArray listBytes = good.mid(5);
    // Drops the last two bytes, the list terminator the case name refers to.
    const QByteArray noTerminator = listBytes.left(listBytes.size() - 2);
    QByteArray overlong = listBytes;
    overlong[0] = char(0xFF);  // the first item claims more bytes than there are
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"empty", {}},
        {"negative count", listBlob(-5, listBytes)},
        {"huge count", listBlob(0x7FFFFFFF, listBytes)},
        {"count beyond the bytes", listBlob(qint32(listBytes.size()) + 1, listBytes)},
        {"short count", listBlob(1, QByteArray(1, '\0'))},
        {"no terminator", listBlob(qint32(noTerminator.size()), noTerminator)},
        {"item past the end", listBlob(qint32(overlong.size()), overlong)},
        {"missing count", QByteArray(3, '\0')},
        {"special folder without number", QByteArray(1, '\1')},
    };
    // Each blob must throw, and neither the kept folder nor the change count may move.
    const int before = changes;
    for (const auto& c : cases) {
        EXPECT_THROW(locator.ReadPidl(c.data), framework::Exception) << c.what;
        EXPECT_EQ(locator.Path(), tree(QStringLiteral("kept"))) << c.what;
    }
    EXPECT_EQ(changes, before);
    // The error for a negative count must say so in its message.
    try {
        locator.ReadPidl(listBlob(-5, listBytes));
    } catch (const framework::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("negative"))) << e.message().toStdString();
    }
}
