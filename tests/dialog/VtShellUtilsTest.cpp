// The dialog controls' identifier-list layer, checked against the engine's
// own answers (paths parsed by the namespace, the mount table) rather than
// against restated code.
#include "dialog/common/VtIdListArray.h"
#include "dialog/common/VtPidlList.h"
#include "dialog/list/VtShellDetails.h"
#include "dialog/link/VtShellLink.h"
#include "dialog/common/VtShellUtils.h"
#include "framework/Exceptions.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/posix/MountTable.h"
#include "ShellEngineTest.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

using namespace dialog;
using platform::IdListPtr;

namespace {

// Parses a real path through the namespace and fails the current test (without stopping it) if the
// result is not 0, naming the path; the list it hands back is freed when the returned IdListPtr
// goes out of scope.
IdListPtr listOf(const QString& path)
{
    PItemIDList list = nullptr;
    EXPECT_EQ(PathToIdList(path, list), 0) << path.toStdString();
    return IdListPtr(list);
}

// One item of bytes no folder of the namespace made.
IdListPtr foreignList(char tag)
{
    // Three bytes with the tag repeated, so two calls with different tags give one-item lists
    // whose bytes differ.
    const char payload[] = {'?', tag, tag};
    return IdListPtr(platform::idListMakeItem(payload, sizeof payload));
}

// Each test gets its own TempTree: tree(name) gives a path under it, and createDir and createFile
// make the entries and return their full paths.
class VtShellUtilsTest : public ShellEngineTest {
protected:
    testenv::TempTree tree;
};

}  // namespace

TEST_F(VtShellUtilsTest, SizesCopiesAndComparisonsOfNoneAndEmpty)
{
    IdListPtr empty(platform::idListEmpty());
    // IdListSize of the empty list is 2, while a null list counts 0; copying null gives an empty
    // list of size 2, not null.
    EXPECT_EQ(IdListSize(empty.get()), 2u);
    EXPECT_EQ(IdListSize(nullptr), 0u);
    IdListPtr copyOfNone(CopyIdList(nullptr));
    EXPECT_EQ(IdListSize(copyOfNone.get()), 2u);

    // A null list orders before the empty one, and two nulls are equal.
    EXPECT_EQ(CompareIdLists(nullptr, empty.get()), -1);
    EXPECT_EQ(CompareIdLists(empty.get(), empty.get()), 0);
    EXPECT_EQ(CompareIdLists(nullptr, nullptr), 0);

    const IdListPtr a = listOf(tree.createDir(QStringLiteral("a")));
    // Parsing the same path again, without creating it, gives a separate list that still compares
    // equal to the first.
    const IdListPtr a2 = listOf(tree(QStringLiteral("a")));
    const IdListPtr b = listOf(tree.createDir(QStringLiteral("b")));
    EXPECT_EQ(CompareIdLists(a.get(), a2.get()), 0);
    // Swapping the arguments must flip the sign of the result.
    EXPECT_EQ(CompareIdLists(a.get(), b.get()), -CompareIdLists(b.get(), a.get()));
    EXPECT_NE(CompareIdLists(a.get(), b.get()), 0);
    // Lists the desktop cannot read are never "the same object".
    EXPECT_EQ(CompareIdLists(foreignList('x').get(), foreignList('y').get()), kCompareFailed);
}

TEST_F(VtShellUtilsTest, IdListArraySplitsLevels)
{
    const QString docs = tree.createDir(QStringLiteral("Docs"));
    const IdListPtr list = listOf(docs);
    // The temp tree's own path is the parent of Docs, so it must equal the list with one level
    // dropped.
    const IdListPtr parent = listOf(tree.path());
    TVtIdListArray levels(list.get());
    const int count = levels.Count();
    ASSERT_GE(count, 2);  // Computer, "/", ... , Docs
    EXPECT_EQ(CompareIdLists(levels.Ancestor(1), parent.get()), 0);
    // Dropping every level leaves the empty list of size 2; asking to drop one more gives null.
    EXPECT_EQ(IdListSize(levels.Ancestor(count)), 2u);
    EXPECT_EQ(levels.Ancestor(count + 1), nullptr);
    // Item is valid only for 0 to count-1; count and -1 both give null.
    EXPECT_EQ(levels.Item(count), nullptr);
    EXPECT_EQ(levels.Item(-1), nullptr);
    // The last level alone is the last item of the list.
    PCItemIDList last = levels.Item(count - 1);
    // IDListLast finds the final item and IDListCloneFirst copies just that one item as a list of
    // its own, so the bytes can be compared.
    const IdListPtr expectedLast(shell::IDListCloneFirst(shell::IDListLast(list.get()), 1));
    EXPECT_TRUE(platform::idListBytesEqual(last, expectedLast.get()));

    IdListPtr desktop(platform::idListEmpty());
    TVtIdListArray top(desktop.get());
    // The empty list has no levels, yet Item(0) still yields an empty list, and Item(1) gives
    // null.
    EXPECT_EQ(top.Count(), 0);
    EXPECT_EQ(IdListSize(top.Item(0)), 2u);
    EXPECT_EQ(top.Item(1), nullptr);
    // A default-built array holds no list, so even Ancestor(0) is null.
    TVtIdListArray nothing;
    EXPECT_EQ(nothing.Ancestor(0), nullptr);
}

TEST_F(VtShellUtilsTest, PidlListSortedDuplicatesByTheirRule)
{
    struct Case {
        TVtDuplicates duplicates;
        bool raises;
        int countAfter;
    };
    // Two distinct items give count 2; adding a second 'b' leaves 2 under dupError and dupIgnore,
    // but makes 3 under dupAccept.
    for (const Case c : {Case{dupError, true, 2}, Case{dupIgnore, false, 2}, Case{dupAccept, false, 3}}) {
        TVtPidlList list;
        // Accepted items are handed to the list, and the test frees only the ones that are
        // rejected.
        list.SetOwnsLists(true);
        list.SetSorted(true);
        list.SetDuplicates(c.duplicates);
        const char b = 'b', a = 'a';
        list.Add(platform::idListMakeItem(&b, 1));
        list.Add(platform::idListMakeItem(&a, 1));
        const IdListPtr key(platform::idListMakeItem(&a, 1));
        // Sorting puts 'a', which was added second, at index 0.
        EXPECT_EQ(list.IndexOf(key.get()), 0);
        PItemIDList again = platform::idListMakeItem(&b, 1);
        if (c.raises) {
            try {
                list.Add(again);
                FAIL() << "no error";
            } catch (const framework::Exception& e) {
                EXPECT_EQ(e.message(), QStringLiteral("TVtPidlList: Duplicate PIDL"));
            }
            // The failed Add did not take the item, so the test frees it here.
            shell::IDListFree(again);
        } else if (c.duplicates == dupIgnore) {
            // Add returns the index of the existing 'b', which is 1 after sorting.
            EXPECT_EQ(list.Add(again), 1);
            EXPECT_NE(list.IdList(1), again);  // the new list was not taken
            shell::IDListFree(again);
        } else {
            list.Add(again);
        }
        EXPECT_EQ(list.Count(), c.countAfter);
    }
}

TEST_F(VtShellUtilsTest, PidlListOrdersByFolderOrBytes)
{
    // Byte order: a shorter list that is a prefix comes first.
    TVtPidlList bytes;
    bytes.SetOwnsLists(true);
    const char ab[] = {'a', 'b'}, a = 'a', z = 'z';
    bytes.Add(platform::idListMakeItem(&z, 1));
    bytes.Add(platform::idListMakeItem(ab, 2));
    bytes.Add(platform::idListMakeItem(&a, 1));
    // Sorting is switched on after the adds, so the entries already present become a, ab, z.
    bytes.SetSorted(true);
    EXPECT_EQ(bytes.Compare(bytes.IdList(0), bytes.IdList(1)), -1);
    // 'ab' versus 'z' is decided by the first byte, whatever the length.
    EXPECT_EQ(bytes.Compare(bytes.IdList(1), bytes.IdList(2)), -1);

    // Folder order: names differing only in case are distinct entries.
    tree.createFile(QStringLiteral("d/x.txt"));
    tree.createFile(QStringLiteral("d/X.txt"));
    ShellFolderPtr folder;
    const IdListPtr dir = listOf(tree(QStringLiteral("d")));
    ASSERT_EQ(BindToFolder(dir.get(), folder), 0);
    TVtPidlList named;
    // With a folder set, entries are compared through that folder rather than by raw bytes.
    named.SetShellFolder(folder);
    named.SetOwnsLists(true);
    named.SetSorted(true);
    for (const char* name : {"x.txt", "X.txt"}) {
        IdListPtr item;
        ASSERT_EQ(folder->parseDisplayName(QString::fromLatin1(name), item), 0);
        // release() gives the parsed item to the list, which owns its entries.
        named.Add(item.release());
    }
    EXPECT_EQ(named.Count(), 2);
}

TEST_F(VtShellUtilsTest, SpecialFoldersByDialogNumbers)
{
    IdListPtr desktop(platform::idListEmpty());
    // The desktop, the empty list, is special folder 0.
    EXPECT_EQ(SpecialFolderOfIdList(desktop.get()), 0);
    IdListPtr computer(SpecialFolderLocation(kComputerFolderNumber));
    ASSERT_TRUE(computer);
    EXPECT_EQ(platform::itemKind(computer.get()), platform::ItemKind::Computer);
    EXPECT_EQ(SpecialFolderOfIdList(computer.get()), kComputerFolderNumber);
    // Only the low seven bits count.
    IdListPtr masked(SpecialFolderLocation(kComputerFolderNumber | 0x80));
    EXPECT_EQ(CompareIdLists(masked.get(), computer.get()), 0);
    // Dialog folder number 40 resolves to the user's home directory.
    EXPECT_EQ(SpecialFolderLocationPath(40), QDir::homePath());
    EXPECT_EQ(SpecialFolderLocation(47), nullptr);  // administrative tools: none here
    const IdListPtr plain = listOf(tree.path());
    // An ordinary directory is no special folder.
    EXPECT_EQ(SpecialFolderOfIdList(plain.get()), kNoSpecialFolder);
}

TEST_F(VtShellUtilsTest, DisplayNamesAndPathsAreNeverCut)
{
    // Deeper than 260 characters, each name near the 255-byte limit.
    QString relative;
    for (int i = 0; i < 3; ++i)
        relative += (relative.isEmpty() ? QString() : QStringLiteral("/")) + QString(200, QChar('a' + i));
    const QString deep = tree.createDir(relative);
    ASSERT_GT(deep.size(), 600);
    const IdListPtr list = listOf(deep);
    EXPECT_EQ(IdListToPath(list.get()), deep);
    TVtIdListArray levels(list.get());
    ShellFolderPtr parent;
    // Binding the parent (one level dropped) lets GetDisplayName be asked about the last item.
    ASSERT_EQ(BindToFolder(levels.Ancestor(1), parent), 0);
    const PCItemIDList last = shell::IDListLast(list.get());
    EXPECT_EQ(GetDisplayName(parent, last, nkForParsing), deep);
    // nkInFolder gives only the leaf name, while nkForParsing gives the whole path.
    EXPECT_EQ(GetDisplayName(parent, last, nkInFolder), QString(200, QChar('c')));
    EXPECT_EQ(GetAbsoluteDisplayName(list.get()), QString(200, QChar('c')));
    IdListPtr desktop(platform::idListEmpty());
    // The empty list's absolute display name is "Desktop".
    EXPECT_EQ(GetAbsoluteDisplayName(desktop.get()), QStringLiteral("Desktop"));
}

TEST_F(VtShellUtilsTest, ReadShellLinkFollowsSymbolicLinks)
{
    // Five bytes of content, which FindData.size must report.
    const QString target = tree.createFile(QStringLiteral("docs/report.txt"), "12345");
    ASSERT_TRUE(QFile::link(target, tree(QStringLiteral("report link"))));
    ASSERT_TRUE(QFile::link(tree(QStringLiteral("docs")), tree(QStringLiteral("docs link"))));
    // The link points at "gone", which is never created.
    ASSERT_TRUE(QFile::link(tree(QStringLiteral("gone")), tree(QStringLiteral("dangling"))));

    TLinkData data;
    // With true, the target's list is filled in as well, and must match a fresh parse of the
    // target.
    ASSERT_EQ(ReadShellLink(tree(QStringLiteral("report link")), data, true), 0);
    EXPECT_EQ(data.TargetPath, target);
    EXPECT_EQ(data.FindData.size, 5);
    EXPECT_EQ(data.ValidMask, kLinkAllFieldsRead);
    const IdListPtr expected = listOf(target);
    EXPECT_EQ(CompareIdLists(data.TargetIdList.get(), expected.get()), 0);

    // The same data is reused; with false the target list stays empty, while a directory target
    // sets isFolder.
    ASSERT_EQ(ReadShellLink(tree(QStringLiteral("docs link")), data, false), 0);
    EXPECT_TRUE(data.FindData.isFolder);
    EXPECT_FALSE(data.TargetIdList);
    // A link whose target is missing gives ENOENT; a plain file that is not a link gives EINVAL.
    EXPECT_EQ(ReadShellLink(tree(QStringLiteral("dangling")), data, false), ENOENT);
    EXPECT_EQ(ReadShellLink(target, data, false), EINVAL);
}

TEST_F(VtShellUtilsTest, NetworkDriveConnectedReadsTheMountTable)
{
    // Each line is device, mount point, type, options and two numbers; /mnt/share is mounted
    // twice, first as nfs4 and later as ext4.
    const auto table = platform::MountTable::parse(
        "/dev/sda1 / ext4 rw 0 0\n"
        "server:/export /mnt/share nfs4 rw 0 0\n"
        "/dev/sdb1 /mnt/usb vfat rw 0 0\n"
        "//host/s /mnt/share ext4 rw 0 0\n"
        "//host/t /mnt/smb cifs rw 0 0\n");
    struct Case {
        const char* point;
        bool connected;
    } cases[] = {{"/", false}, {"/mnt/usb", false}, {"/mnt/smb", true}, {"/mnt/smb/", true},
                 {"/mnt/nothing", false}, {"/mnt/share", false /* hidden by the later local mount */}};
    // Only the cifs mount counts as a network drive, with or without a trailing slash; ext4, vfat
    // and unknown points do not, and the later ext4 entry decides for /mnt/share.
    for (const Case& c : cases)
        EXPECT_EQ(IsNetworkDriveConnected(QString::fromLatin1(c.point), table), c.connected) << c.point;
}

TEST_F(VtShellUtilsTest, FormatStrPosPicksByPosition)
{
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    // Each %n picks the n-th argument, so the order in the text may differ from the argument
    // order.
    EXPECT_EQ(FormatStrPos(QStringLiteral("%2 before %1"), ab), QStringLiteral("b before a"));
    // A null pattern gives a null result.
    EXPECT_EQ(FormatStrPos(QString(), ab), QString());
    // A substituted text is not read again; "%%" is a percent sign.
    EXPECT_EQ(FormatStrPos(QStringLiteral("%1 100%%"), {QStringLiteral("%2"), QStringLiteral("x")}),
              QStringLiteral("%2 100%"));
    // The error text and the folder name are passed in the opposite order to where they appear.
    EXPECT_EQ(FormatStrPos(QStringLiteral("Unable to create the folder '%2'\n\n%1"),
                           {QStringLiteral("Permission denied"), QStringLiteral("New Folder")}),
              QStringLiteral("Unable to create the folder 'New Folder'\n\nPermission denied"));
    QStringList many;
    for (int i = 0; i < 51; ++i)
        many << QString::number(i);
    // 51 arguments are refused; with 50, %50 picks the fiftieth, "49".
    EXPECT_THROW(FormatStrPos(QStringLiteral("%1"), many), framework::Exception);
    many.removeLast();
    EXPECT_EQ(FormatStrPos(QStringLiteral("%50"), many), QStringLiteral("49"));
}

TEST_F(VtShellUtilsTest, DetailsShowOnlyDefaultColumnsAndValidationPauses)
{
    ShellFolderPtr folder;
    const IdListPtr dir = listOf(tree.path());
    ASSERT_EQ(BindToFolder(dir.get(), folder), 0);
    const auto details = GetShellDetails(folder);
    ASSERT_TRUE(details);
    // The folder's ShellFolder2 interface is the reference for which columns are on by default.
    auto folder2 = platform::queryInterface<platform::ShellFolder2>(folder);
    for (int column = 0; column < folder2->columnCount(); ++column) {
        std::uint32_t state = 0;
        folder2->defaultColumnState(column, state);
        platform::ShellDetails header;
        // A null item asks for the header; GetDetailsOf returns 0 exactly for the columns marked
        // SHCOLSTATE_ONBYDEFAULT.
        EXPECT_EQ(details->GetDetailsOf(nullptr, column, header) == 0,
                  bool(state & platform::SHCOLSTATE_ONBYDEFAULT))
            << column;
    }

    const int before = ValidateDrivesCount();
    {
        // While the pause is alive, ValidateDrives leaves the counter unchanged; once it is
        // destroyed, the next call adds one.
        DriveValidationPause pause;
        ValidateDrives();
        EXPECT_EQ(ValidateDrivesCount(), before);
    }
    ValidateDrives();
    EXPECT_EQ(ValidateDrivesCount(), before + 1);
}

TEST_F(VtShellUtilsTest, TextHelpers)
{
    EXPECT_EQ(AppendCharIfMissing(QStringLiteral("/a"), '/'), QStringLiteral("/a/"));
    EXPECT_EQ(AppendCharIfMissing(QStringLiteral("/a/"), '/'), QStringLiteral("/a/"));
    // An empty string stays empty instead of becoming the character itself.
    EXPECT_EQ(AppendCharIfMissing(QString(), '/'), QString());
    // The trailing space, tab and newline are all removed.
    EXPECT_EQ(TrimTrailingControls(QStringLiteral("name \t\n")), QStringLiteral("name"));
}
