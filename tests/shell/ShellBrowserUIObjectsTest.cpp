// UI objects through the browser: what the commands (context menus, verbs)
// and the tool tips are built on.
#include "ShellBrowserFixture.h"

#include "platform/posix/MountTable.h"
#include "platform/uiobjects/ShellUIObjects.h"

#include <QTemporaryDir>

#include <cerrno>

using namespace shell;

using namespace platform;

namespace {

// Asks for the menu with CMF_EXPLORE and expects a zero result. It keeps the verb of every
// non-separator entry in menu order, so both the order and the set of verbs are compared.
QStringList menuVerbs(ContextMenu& menu)
{
    std::vector<ContextMenuEntry> entries;
    int used = 0;
    EXPECT_EQ(menu.queryContextMenu(entries, -1, 1, 255, CMF_EXPLORE, used), 0);
    QStringList verbs;
    for (const ContextMenuEntry& entry : entries)
        if (!entry.separator)
            verbs << entry.verb;
    return verbs;
}

}  // namespace

TEST_F(ShellBrowserTest, UIObjectOfTheCurrentObjectAndOfRelativeMultiObjects)
{
    tree.createFile("a.txt", "a");
    tree.createFile("b.txt", "b");
    TShellBrowser browser;
    browser.SetFolder(tree.path());
    browser.SetObjectName(QStringLiteral("a.txt"));

    // With only a current object set, the menu and the data object are built for that single
    // object.
    const auto menu = queryInterface<ContextMenu>(browser.UIObjectOf(IID_IContextMenu));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuVerbs(*menu), (QStringList{"open", "cut", "copy", "link", "delete", "properties"}));
    const auto one = queryInterface<DataObject>(browser.UIObjectOf(IID_IDataObject));
    ASSERT_TRUE(one);
    // File paths are compared as encoded bytes, the form the data object carries.
    EXPECT_EQ(one->filePaths(), QList<QByteArray>{encodeFileName(tree("a.txt"))});

    // Thumbnails have their own service: no extractor, and the reason is kept.
    int error = 0;
    // With an error pointer given, a refused interface reports its reason there. The next
    // successful call writes 0, so the value only ever reflects the latest call.
    EXPECT_FALSE(browser.UIObjectOf(IID_IExtractImage, &error));
    EXPECT_EQ(error, ENOTSUP);
    EXPECT_TRUE(browser.UIObjectOf(IID_IContextMenu, &error));
    EXPECT_EQ(error, 0);

    // Relative names resolve against the folder, and their given order is kept. The current object
    // name is left as it was.
    const QStringList names{"b.txt", "a.txt"};
    browser.SetMultiObjects(&names);
    const auto both = queryInterface<DataObject>(browser.UIObjectOf(IID_IDataObject));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->filePaths(), (QList<QByteArray>{encodeFileName(tree("b.txt")), encodeFileName(tree("a.txt"))}));
    EXPECT_EQ(browser.ObjectName(), QStringLiteral("a.txt"));
}

// Entries on two volumes only arise when /dev/shm is writable and mounted apart from the temporary
// tree, so the test is skipped otherwise.
TEST_F(ShellBrowserTest, UIObjectOfMultiObjectsOnTwoVolumesComesFromTheDesktop)
{
    const auto mounts = MountTable::current();
    QTemporaryDir shm(QStringLiteral("/dev/shm/vantrel-test-XXXXXX"));
    if (!shm.isValid() || mounts->volumeOf(shm.path()) == mounts->volumeOf(tree.path()))
        GTEST_SKIP() << "no separate writable /dev/shm volume";
    const QString there = shm.filePath(QStringLiteral("there.txt"));
    QFile file(there);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString here = tree.createFile("here.txt");

    TShellBrowser browser;
    browser.SetFolder(tree.path());
    // All three entries are absolute, and the last names no file.
    const QStringList entries{here, there, shm.filePath(QStringLiteral("missing"))};
    browser.SetMultiObjects(&entries);
    const auto data = queryInterface<DataObject>(browser.UIObjectOf(IID_IDataObject));
    ASSERT_TRUE(data);
    // Absolute lists below the desktop; the entry that names nothing is dropped.
    EXPECT_EQ(idListCount(data->parentIdList()), 0);
    EXPECT_EQ(data->childIdLists().size(), 2u);
    EXPECT_EQ(data->filePaths(), (QList<QByteArray>{encodeFileName(here), encodeFileName(there)}));
    // The browser's own list is trimmed to the entries that exist, in the same order.
    EXPECT_EQ(browser.MultiObjects(), (QStringList{here, there}));
}

TEST_F(ShellBrowserTest, InfoTipsOfFilesAndFolders)
{
    tree.createFile("doc.txt", QByteArray(10, 'x'));
    tree.createFile("dir/one");
    // A name holding byte 0xE9 is not valid UTF-8. decodeFileName gives the string that refers to
    // those exact bytes, so the info tip must find such a file too.
    createRawFile("caf\xe9", "y");
    TShellBrowser browser;
    browser.SetFolder(tree.path());

    browser.SetObjectName(QStringLiteral("doc.txt"));
    const QString file = browser.InfoTip(false);
    EXPECT_TRUE(file.startsWith(QStringLiteral("Type: "))) << file.toStdString();
    EXPECT_TRUE(file.contains(QStringLiteral("\nSize: 10 bytes\nDate modified: "))) << file.toStdString();

    browser.SetObjectName(decodeFileName(QByteArray("caf\xe9")));
    EXPECT_TRUE(browser.InfoTip(false).contains(QStringLiteral("Size: 1 bytes")));

    browser.SetObjectName(QStringLiteral("dir"));
    const QString folder = browser.InfoTip(false);
    EXPECT_TRUE(folder.contains(QStringLiteral("Date modified: "))) << folder.toStdString();
    EXPECT_FALSE(folder.contains(QStringLiteral("Size")));
    // Asking a folder for more detail appends its item count, and "dir" holds one file.
    EXPECT_TRUE(browser.InfoTip(true).endsWith(QStringLiteral("\nContains: 1 item")));
}
