/*
 * Checks the shell namespace built over the file system. It covers the desktop's own entries
 * followed by the desktop directory's files, equality of one item reached by different routes,
 * parse errors and virtual URIs, the Computer folder's volumes and columns, and the trash folder
 * with its .trashinfo parsing. Each test starts from createDesktopFolder and moves down by
 * parseDisplayName or bindToObject. Lists are compared either byte for byte with idListBytesEqual
 * or as objects with compareIds. The trash tests write real entries into the user's data location
 * and delete that trash directory at the end.
 */
#include "NamespaceFixture.h"
#include "TestEnvironment.h"

#include "platform/fileops/Trash.h"
#include "platform/folders/DesktopFolder.h"
#include "platform/namespace/DetailsColumns.h"
#include "platform/namespace/Namespace.h"
#include "platform/namespace/NamespaceRoots.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

using namespace platform;
using nstest::children;
using nstest::nameOf;

namespace {

// Flags for every listing here: folders, non-folders and hidden items together, so no entry is
// dropped from a comparison for being hidden.
constexpr std::uint32_t kAll = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;

// Parses an absolute path from the desktop. A nonzero result is recorded as a failure naming the
// path, but the list, possibly empty, is still returned so the caller's own check reports as well.
IdListPtr parsed(ShellFolder& desktop, const QString& path)
{
    IdListPtr list;
    EXPECT_EQ(desktop.parseDisplayName(path, list), 0) << path.toStdString();
    return list;
}

}  // namespace

TEST(NamespaceTree, DesktopListsItsOwnItemsThenTheDesktopDirectory)
{
    NamespaceRoots::refresh();
    const QString desktopDir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    testenv::TempTree scratch;  // keeps the test's files apart from other tests
    QFile note(QDir(desktopDir).filePath("note-desktop-test.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();

    auto desktop = createDesktopFolder();
    const auto items = children(*desktop, kAll);
    // The four fixed entries plus at least the note just written make five.
    ASSERT_GE(items.size(), 5u);
    QStringList names;
    for (const auto& item : items)
        names << nameOf(*desktop, item.get());
    // The fixed entries come first and in this order; files of the desktop directory follow them.
    EXPECT_EQ(names.mid(0, 4), QStringList({"Home", "Computer", "Network", "Trash"}));
    EXPECT_TRUE(names.contains("note-desktop-test.txt"));

    // The desktop entry's parsing name is its path; its list and the
    // parsed path's list are one object.
    const ItemIdList* entry = items[std::size_t(names.indexOf("note-desktop-test.txt"))].get();
    EXPECT_EQ(nameOf(*desktop, entry, SHGDN_FORPARSING), note.fileName());
    EXPECT_EQ(desktop->compareIds(0, entry, parsed(*desktop, note.fileName()).get()), 0);
    // The note lives in the real desktop directory, not in the scratch tree, so it is removed by
    // hand.
    QFile::remove(note.fileName());
}

TEST(NamespaceTree, OneObjectIsEqualThroughEveryRoute)
{
    testenv::TempTree tree;
    tree.createFile("sub/file.txt");
    tree.createFile("sub/other.txt");
    auto desktop = createDesktopFolder();

    // Route 1: the path, canonical (Computer, volume, components).
    IdListPtr canonical = parsed(*desktop, tree("sub/file.txt"));
    // A parsed absolute path starts from the Computer item, even when it lies under the home
    // directory.
    EXPECT_EQ(itemKind(canonical.get()), ItemKind::Computer);
    // Dot components, parent steps and doubled slashes are resolved while parsing, so both lists
    // are identical byte for byte.
    EXPECT_TRUE(idListBytesEqual(canonical.get(), parsed(*desktop, tree("sub/./../sub//file.txt")).get()));

    // Route 2: Desktop > Home > ... by binding and parsing relative names.
    IdListPtr home = makeKindItem(ItemKind::Home);
    RefPtr<ShellFolder> homeFolder;
    ASSERT_EQ(desktop->bindToObject(home.get(), homeFolder), 0);
    const QString relative = QDir(testenv::home()).relativeFilePath(tree("sub/file.txt"));
    IdListPtr below;
    ASSERT_EQ(homeFolder->parseDisplayName(relative, below), 0);
    // Prepending the Home item to the list parsed inside the home folder gives the route Desktop >
    // Home > ... > file.txt.
    IdListPtr viaHome(idListConcat(home.get(), below.get()));

    // The two routes differ in bytes, since their first items are Home and Computer. compareIds
    // still finds them equal, and both resolve to the same file path.
    EXPECT_FALSE(idListBytesEqual(canonical.get(), viaHome.get()));
    EXPECT_EQ(desktop->compareIds(0, canonical.get(), viaHome.get()), 0);
    EXPECT_EQ(filePathOfIdList(viaHome.get()), QFile::encodeName(tree("sub/file.txt")));
    // A sibling file compares unequal, so the equality above is not compareIds returning 0 for
    // everything.
    EXPECT_NE(desktop->compareIds(0, canonical.get(), parsed(*desktop, tree("sub/other.txt")).get()), 0);

    // Binding the canonical folder list lists the same entries.
    IdListPtr subList = parsed(*desktop, tree("sub"));
    RefPtr<ShellFolder> sub;
    ASSERT_EQ(desktop->bindToObject(subList.get(), sub), 0);
    EXPECT_EQ(nstest::sortedNames(*sub, kAll), QStringList({"file.txt", "other.txt"}));
    // The bound folder's absolute list is exactly the list it was bound from.
    EXPECT_TRUE(idListBytesEqual(sub->absoluteIdList(), subList.get()));
}

TEST(NamespaceTree, ParseFailuresAndVirtualNames)
{
    auto desktop = createDesktopFolder();
    IdListPtr list;
    // A missing path fails with ENOENT and leaves the output list empty; an empty string fails
    // with EINVAL.
    EXPECT_EQ(desktop->parseDisplayName("/no/such/place/anywhere", list), ENOENT);
    EXPECT_FALSE(list);
    EXPECT_EQ(desktop->parseDisplayName("", list), EINVAL);

    const struct {
        const char* name;
        ItemKind kind;
    } virtuals[] = {{kComputerUri, ItemKind::Computer}, {kNetworkUri, ItemKind::Network}, {kTrashUri, ItemKind::Trash}};
    for (const auto& row : virtuals) {
        ASSERT_EQ(desktop->parseDisplayName(QString::fromLatin1(row.name), list), 0);
        EXPECT_EQ(itemKind(list.get()), row.kind);
        EXPECT_EQ(nameOf(*desktop, list.get(), SHGDN_FORPARSING), QString::fromLatin1(row.name));
        EXPECT_TRUE(filePathOfIdList(list.get()).isEmpty());
    }
}

TEST(NamespaceTree, ComputerListsTheRootVolumeFirst)
{
    auto desktop = createDesktopFolder();
    IdListPtr computer = makeKindItem(ItemKind::Computer);
    RefPtr<ShellFolder> folder;
    ASSERT_EQ(desktop->bindToObject(computer.get(), folder), 0);
    const auto volumes = children(*folder, kAll);
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(nameOf(*folder, volumes[0].get(), SHGDN_FORPARSING), "/");
    EXPECT_EQ(nameOf(*folder, volumes[0].get()), "File System");
    auto details = queryInterface<ShellFolder2>(folder);
    ASSERT_TRUE(details);
    // The Computer folder has four columns; column 2 of the root volume must have text.
    EXPECT_EQ(details->columnCount(), 4);
    ShellDetails total;
    details->detailsOf(volumes[0].get(), 2, total);
    EXPECT_FALSE(total.text.text.isEmpty());
}

TEST(NamespaceTree, TrashListsEntriesWithOriginalLocationAndDate)
{
    // Follows the freedesktop trash layout: files/ holds the deleted payload and info/ a
    // .trashinfo file of the same name plus suffix.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    testenv::TempTree tree;
    QDir().mkpath(trash + "/files");
    QDir().mkpath(trash + "/info");
    QFile payload(trash + "/files/report.txt");
    ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
    payload.write("abc");
    payload.close();
    QFile info(trash + "/info/report.txt.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    // The original path is percent-encoded with '/' kept as is, so the space in "my docs" is
    // written as %20 and must be decoded when read.
    info.write("[Trash Info]\nPath=" + QUrl::toPercentEncoding(tree("my docs/report.txt"), "/")
               + "\nDeletionDate=2024-03-14T10:22:33\n");
    info.close();

    auto desktop = createDesktopFolder();
    IdListPtr trashItem = makeKindItem(ItemKind::Trash);
    RefPtr<ShellFolder> folder;
    ASSERT_EQ(desktop->bindToObject(trashItem.get(), folder), 0);
    auto details = queryInterface<ShellFolder2>(folder);
    // The entry is picked by display name, because the user's trash may already hold other
    // entries.
    const auto entries = children(*folder, kAll);
    const ItemIdList* entry = nullptr;
    for (const auto& item : entries)
        if (nameOf(*folder, item.get()) == "report.txt")
            entry = item.get();
    ASSERT_TRUE(entry);

    const QStringList headers = {"Name", "Original Location", "Date Deleted", "Size", "Type"};
    ASSERT_EQ(details->columnCount(), headers.size());
    QVariant value;
    // Column 2 of the displaced set gives the original folder, the parent of the original path
    // rather than the file. Column 3 gives the deletion time. The size of "abc" is 3.
    ASSERT_EQ(details->detailsEx(entry, {displacedFormatId(), 2}, value), 0);
    EXPECT_EQ(value.toString(), tree("my docs"));
    ASSERT_EQ(details->detailsEx(entry, {displacedFormatId(), 3}, value), 0);
    EXPECT_EQ(value.toDateTime(), QDateTime(QDate(2024, 3, 14), QTime(10, 22, 33)));
    ASSERT_EQ(details->detailsEx(entry, sizeColumnId(), value), 0);
    EXPECT_EQ(value.toLongLong(), 3);
    // An entry is not a folder to enter.
    RefPtr<ShellFolder> inside;
    EXPECT_EQ(folder->bindToObject(entry, inside), ENOTDIR);
    // Deletes the whole trash directory, payload and info alike.
    QDir(trash).removeRecursively();
}

TEST(NamespaceTree, TrashInfoParsing)
{
    // Rows of .trashinfo text and the original path expected from it; an empty expected path means
    // the entry has none.
    const struct {
        const char* text;
        const char* path;
    } table[] = {
        {"[Trash Info]\nPath=/home/u/a%20b.txt\nDeletionDate=2024-01-02T03:04:05\n", "/home/u/a b.txt"},
        {"[Trash Info]\nPath=rel/x\n", "/mnt/disk/rel/x"},            // relative to the volume
        {"[Other]\nPath=/wrong\n[Trash Info]\nPath=/right\n", "/right"},
        {"Path=/no/section\n", ""},
        // A path that would lead a restore elsewhere is no original path.
        {"[Trash Info]\nPath=../../home/u/.bashrc\n", ""},
        {"[Trash Info]\nPath=%2E%2E/x\n", ""},
        {"[Trash Info]\nPath=/home/u/../../etc/passwd\n", ""},
        {"[Trash Info]\nPath=a/./b\n", ""},
        {"[Trash Info]\nPath=a..b/.x/..y\n", "/mnt/disk/a..b/.x/..y"},
        {"", ""},
    };
    // Every row is read against the volume "/mnt/disk". A relative Path is joined to the volume,
    // only keys inside [Trash Info] count, and any "." or ".." component, even percent-encoded,
    // yields an empty path. Dots inside a name such as "a..b" are kept.
    for (const auto& row : table)
        EXPECT_EQ(parseTrashInfo(row.text, "/mnt/disk").originalPath, QString::fromLatin1(row.path)) << row.text;
}
