// Facts and details of the current object.
#include "ShellBrowserFixture.h"

#include "platform/filetypes/FileTypes.h"
#include "platform/filetypes/IconStore.h"
#include "platform/namespace/DetailsColumns.h"
#include "platform/text/DateText.h"
#include "platform/uiobjects/ShellUIObjects.h"
#include "shell/PathText.h"

#include <QFile>
#include <QWidget>

#include <unistd.h>

using namespace shell;

// A symlink counts as a link whether or not its target exists. Only a resolvable target is
// reported. Every link gets the link overlay, and a regular file gets -1.
TEST_F(ShellBrowserTest, LinkFactsAndTargets)
{
    tree.createFile("target.txt", "hello");
    const QByteArray dir = QFile::encodeName(tree.path());
    ASSERT_EQ(::symlink("target.txt", dir + "/good"), 0);
    ASSERT_EQ(::symlink("gone", dir + "/dangling"), 0);
    ASSERT_EQ(::symlink("loop", dir + "/loop"), 0);
    TShellBrowser browser;
    browser.SetFolder(tree.path());

    const struct {
        const char* name;
        bool isLink;
        QString target;
        int overlay;
    } cases[] = {
        {"good", true, tree("target.txt"), platform::IconStore::kLinkOverlayIndex},
        {"dangling", true, {}, platform::IconStore::kLinkOverlayIndex},
        {"loop", true, {}, platform::IconStore::kLinkOverlayIndex},
        {"target.txt", false, {}, -1},
    };
    for (const auto& c : cases) {
        browser.SetObjectName(QString::fromLatin1(c.name));
        EXPECT_EQ(browser.IsLink(), c.isLink) << c.name;
        EXPECT_EQ(browser.LinkTarget(), c.target) << c.name;
        EXPECT_EQ(browser.OverlayIndex(), c.overlay) << c.name;
    }
}

TEST_F(ShellBrowserTest, FindDataSizeTimeAndTip)
{
    // A fixed UTC time is set as the mtime, so the time read back can be compared exactly.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    setModified(tree.createFile("doc.txt", QByteArray(3000, 'x')), modified);
    tree.createDir("sub");
    TShellBrowser browser;
    browser.SetFolder(tree.path());
    browser.SetObjectName(QStringLiteral("doc.txt"));
    // FindData fills a record for the current object. Size, time, info tip and icon are derived
    // from that record and from the type of the name.
    ASSERT_TRUE(browser.FindData());
    EXPECT_EQ(browser.FindDataRecord().size, 3000);
    EXPECT_EQ(browser.ModifiedTime(), modified);
    EXPECT_EQ(browser.FileSize(), 3000);
    // The tip puts type, size and modification date on separate lines. The size is formatted with
    // the same false flag that InfoTip was given.
    EXPECT_EQ(browser.InfoTip(false), QStringLiteral("Type: Plain text document\nSize: ") + FormatFileSize(false, 3000)
                                          + QStringLiteral("\nDate modified: ") + platform::dateText(modified));
    // The small icon is looked up in the icon store by the icon key of the type that "doc.txt"
    // maps to.
    EXPECT_EQ(browser.SmallIconIndex(), platform::IconStore::instance().indexOf(
                                            platform::FileTypes::ofName("doc.txt").iconKey));

    // The find data belongs to the object: another object asks again.
    browser.SetObjectName(QStringLiteral("sub"));
    ASSERT_TRUE(browser.FindData());
    EXPECT_TRUE(browser.FindDataRecord().isFolder);
    // Folders use the fixed folder indexes, with a separate index for the open state.
    EXPECT_EQ(browser.SmallIconIndex(), platform::IconStore::kFolderIndex);
    EXPECT_EQ(browser.OpenIconIndex(), platform::IconStore::kFolderOpenIndex);

    // A vanished object answers neutral values.
    browser.SetObjectName(QStringLiteral("doc.txt"));
    // The file is removed after the object was selected, yet FindData then answers false. So the
    // record is fetched when FindData is called, and the getters fall back to an invalid time and
    // empty text.
    QFile::remove(tree("doc.txt"));
    EXPECT_FALSE(browser.FindData());
    EXPECT_FALSE(browser.ModifiedTime().isValid());
    EXPECT_EQ(browser.DetailsText(1, false), QString());
}

TEST_F(ShellBrowserTest, DetailsCellsMatchTheFolderOwnAnswers)
{
    setModified(tree.createFile("report.pdf", QByteArray(2048, 'x')), QDateTime::fromSecsSinceEpoch(1500000000, Qt::UTC));
    tree.createDir("folder");
    TShellBrowser browser;
    browser.SetFolder(tree.path());
    // queryInterface gives the folder's extended interface. The test needs at least four columns
    // from it.
    const auto folder = platform::queryInterface<platform::ShellFolder2>(browser.ShellFolder());
    ASSERT_TRUE(folder);
    const int count = folder->columnCount();
    ASSERT_GE(count, 4);
    for (const char* name : {"report.pdf", "folder"}) {
        browser.SetObjectName(QString::fromLatin1(name));
        // The test frees this list once all columns of the object are checked.
        PItemIDList child = browser.ObjectIDList();
        for (int column = 0; column < count; ++column) {
            platform::ShellDetails expected;
            ASSERT_EQ(folder->detailsOf(child, column, expected), 0);
            EXPECT_EQ(browser.DetailsText(column, false), expected.text.text) << name << " column " << column;
            platform::ShellDetails header;
            // A null child list asks for the column header, which DetailsText returns when its
            // flag is true.
            folder->detailsOf(nullptr, column, header);
            EXPECT_EQ(browser.DetailsText(column, true), header.text.text);
        }
        IDListFree(child);
    }
    // Indexes outside 0 to count-1 give empty text rather than an exception.
    EXPECT_EQ(browser.DetailsText(-1, false), QString());
    EXPECT_EQ(browser.DetailsText(count + 5, false), QString());
}

TEST_F(ShellBrowserTest, ColumnsByIndexAndById)
{
    tree.createFile("data.bin", QByteArray(5000, 'x'));
    TShellBrowser browser;
    browser.SetFolder(tree.path());
    browser.SetObjectName(QStringLiteral("data.bin"));

    // The size column's id maps to fcSize and back again. A freshly generated id gives -1, and
    // index -1 gives a null id.
    const int sizeColumn = browser.ColumnIndexOfId(platform::sizeColumnId());
    ASSERT_EQ(sizeColumn, platform::fcSize);
    EXPECT_EQ(browser.ColumnId(sizeColumn), platform::sizeColumnId());
    // By id, the size cell is formatted with the true flag; the header text is "Size".
    EXPECT_EQ(browser.DetailsTextById(platform::sizeColumnId(), false), FormatFileSize(true, 5000));
    EXPECT_EQ(browser.DetailsTextById(platform::sizeColumnId(), true), QStringLiteral("Size"));
    EXPECT_EQ(browser.ColumnIndexOfId(platform::ColumnId{QUuid::createUuid(), 1}), -1);
    EXPECT_TRUE(browser.ColumnId(-1).isNull());
    EXPECT_EQ(browser.DefaultSortColumn(), 0);

    const TColumnInfo size = browser.ColumnInfo(platform::fcSize);
    EXPECT_EQ(size.alignment, TColumnAlignment::Right);
    // The width is the column's width in characters times 7, so a column ten characters wide would
    // be 70.
    EXPECT_EQ(size.width, platform::fileColumns()[platform::fcSize].widthInChars * 7);
    EXPECT_TRUE(browser.ColumnState(platform::fcSize) & platform::SHCOLSTATE_ONBYDEFAULT);
    EXPECT_EQ(browser.ColumnInfo(platform::fcOwner).width, 0);  // not shown by default

    TShellBrowser unbound;
    // Without a folder, ColumnInfo falls back to left alignment and a width of 120, and
    // ColumnState answers 0.
    const TColumnInfo none = unbound.ColumnInfo(1);
    EXPECT_EQ(none.alignment, TColumnAlignment::Left);
    EXPECT_EQ(none.width, 120);
    EXPECT_EQ(unbound.ColumnState(1), 0u);
}

TEST_F(ShellBrowserTest, OwnerWindowFollowsShowErrorMessages)
{
    tree.createFile("a.txt");
    QWidget owner;
    // winId forces a native window, so the widget has one to offer as owner.
    owner.winId();
    auto* browser = new TShellBrowser(&owner);
    browser->SetFolder(tree.path());
    browser->SetObjectName(QStringLiteral("a.txt"));
    // OwnerWindow(false) follows ShowErrorMessages: with messages off it answers null, while
    // OwnerWindow(true) gives the owner either way.
    EXPECT_EQ(browser->OwnerWindow(false), &owner);
    browser->SetShowErrorMessages(false);
    EXPECT_EQ(browser->OwnerWindow(false), nullptr);
    EXPECT_EQ(browser->OwnerWindow(true), &owner);
}

TEST_F(ShellBrowserTest, UIObjectsDropEntriesThatNameNothing)
{
    tree.createFile("a.txt");
    tree.createFile("b.txt");
    TShellBrowser browser;
    browser.SetFolder(tree.path());
    const QStringList entries{tree("a.txt"), tree("missing"), tree("b.txt")};
    // One entry of the multi-object list names nothing, but the other two still get a context
    // menu.
    browser.SetMultiObjects(&entries);
    browser.SetObjectName(QStringLiteral("b.txt"));
    // A menu for the entries that name something, and the browser is back
    // where it was.
    EXPECT_TRUE(browser.UIObjectOf(platform::IID_IContextMenu));
    // UIObjectOf removes the missing entry from the list, and afterwards restores the folder and
    // the current object it started with.
    EXPECT_EQ(browser.MultiObjects(), (QStringList{tree("a.txt"), tree("b.txt")}));
    EXPECT_EQ(browser.Folder(), folderText());
    EXPECT_EQ(browser.ObjectName(), QStringLiteral("b.txt"));
}
