// Binding folders and choosing the current object.
#include "ShellBrowserFixture.h"

#include "platform/uiobjects/ShellUIObjects.h"
#include "shell/PathText.h"
#include "shell/ShellBrowserError.h"

#include <QDir>

#include <cerrno>

using namespace shell;

// A browser built with no arguments has no folder and no object. Every getter then answers an
// empty or neutral value, NextObject yields nothing, and the special folder reads as the plain
// file-system kind rather than any named location.
TEST_F(ShellBrowserTest, NewBrowserIsUnbound)
{
    TShellBrowser browser;
    EXPECT_EQ(browser.Folder(), QString());
    EXPECT_FALSE(browser.NextObject());
    EXPECT_EQ(browser.SpecialFolder(), SF_FILESYSTEMFOLDER);
    EXPECT_EQ(browser.ObjectName(), QString());
    EXPECT_EQ(browser.DisplayName(true), QString());
    // Even with every bit of the mask set, the answer is 0, so a browser without an object reports
    // no attribute at all.
    EXPECT_EQ(browser.Attributes(0xFFFFFFFF), 0u);
    EXPECT_FALSE(browser.HasDetails());
    // The filter starts as "*", which the enumeration tests show matches every name.
    EXPECT_EQ(browser.Filter(), QStringLiteral("*"));
    EXPECT_EQ(TShellBrowser::Version(), QStringLiteral("TShellBrowser V7.3.0.579"));
}

// Folder reads back the tree path with a trailing '/'. SetFolder compares the text it is given
// exactly against that stored text, so only a different spelling causes a rebind.
TEST_F(ShellBrowserTest, FolderReadsBackWithSlashAndOnlyOtherTextRebinds)
{
    tree.createFile("a");
    tree.createFile("b");
    TShellBrowser browser;
    browser.SetFolder(tree.path());
    EXPECT_EQ(browser.Folder(), folderText());

    // The text Folder reads now does nothing: the enumeration goes on.
    ASSERT_TRUE(browser.NextObject());
    const QString first = browser.ObjectName();
    // This is the same text that Folder returns, so no rebind happens. The current object and the
    // enumeration position survive, and the next NextObject moves on to the second file.
    browser.SetFolder(folderText());
    EXPECT_EQ(browser.ObjectName(), first);
    ASSERT_TRUE(browser.NextObject());
    EXPECT_NE(browser.ObjectName(), first);

    // The same folder spelt without the slash rebinds and starts over.
    browser.SetFolder(tree.path());
    // After the rebind no object is current until NextObject runs again, and the fresh enumeration
    // yields the first name once more.
    EXPECT_EQ(browser.ObjectName(), QString());
    ASSERT_TRUE(browser.NextObject());
    EXPECT_EQ(browser.ObjectName(), first);
}

// Two folders exist whose names differ only in case. A case-insensitive comparison would treat the
// second SetFolder as a no-op and keep listing "lower"; getting "upper" shows that the rebind
// happened.
TEST_F(ShellBrowserTest, FolderComparisonIsExactBecauseCaseNamesAnotherFolder)
{
    tree.createFile("a/lower");
    tree.createFile("A/upper");
    TShellBrowser browser;
    browser.SetFolder(tree("a"));
    browser.SetFolder(tree("A"));
    EXPECT_EQ(listNames(browser), QSet<QString>{QStringLiteral("upper")});
}

TEST_F(ShellBrowserTest, BindFailuresRaiseTheirTexts)
{
    tree.createFile("file.txt");
    TShellBrowser browser;
    browser.SetFolder(tree.path());

    // A missing path already fails when it is turned into a list. The message is the system text
    // for the errno, followed by the path on its own line.
    const QString missing = tree("missing");
    try {
        browser.SetFolder(missing);
        FAIL() << "no error";
    } catch (const EShellBrowserError& error) {
        EXPECT_EQ(error.message(), SysErrorText(ENOENT) + QLatin1Char('\n') + missing);
    }
    EXPECT_EQ(browser.Folder(), folderText());  // unchanged

    // A regular file turns into a list but cannot be bound as a folder. This error names the chain
    // of failing steps and puts the ENOTDIR text in parentheses.
    try {
        browser.SetFolder(tree("file.txt"));
        FAIL() << "no error";
    } catch (const EShellBrowserError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("ShellBrowser.SetFolderIDList: Desktop.BindToObject: Could not "
                                                  "get IShellFolder interface. (")
                                       + SysErrorText(ENOTDIR) + QLatin1Char(')'));
    }
    // A failed bind leaves no folder and no stale path behind.
    EXPECT_EQ(browser.Folder(), QString());
    // NextObject also answers false, so nothing goes on enumerating the folder that was bound
    // before.
    EXPECT_FALSE(browser.NextObject());
}

// "/" is a volume root. The browser therefore binds the Computer folder (SF_DRIVES) and selects
// the root as its object, instead of binding "/" as a folder.
TEST_F(ShellBrowserTest, ObjectNameOfAVolumeRootSelectsItInComputer)
{
    TShellBrowser browser;
    browser.SetObjectName(QStringLiteral("/"));
    EXPECT_EQ(browser.SpecialFolder(), SF_DRIVES);
    EXPECT_EQ(browser.ObjectName(), QStringLiteral("/"));
    EXPECT_TRUE(browser.IsDriveRootObject());
    EXPECT_TRUE(browser.IsFolder());
}

TEST_F(ShellBrowserTest, ObjectNameByPathBindsItsFolderAndKeepsNameBytes)
{
    // The name is raw bytes. decodeFileName gives a QString, and encodeFileName must give the same
    // bytes back, which the check on ObjectName confirms.
    const QByteArray raw("bad\xff" "name", 8);
    const QString name = platform::decodeFileName(raw);
    createRawFile(raw, "x");
    TShellBrowser browser;
    // A full path given as the object name first binds the folder that contains it, then selects
    // the object inside that folder.
    browser.SetObjectName(tree(name));
    EXPECT_EQ(browser.Folder(), folderText());
    EXPECT_EQ(platform::encodeFileName(browser.ObjectName()), raw);
    EXPECT_EQ(browser.ObjectPath(), tree(name));
    // The file holds the single byte "x", so FileSize is 1.
    EXPECT_EQ(browser.FileSize(), 1);

    // A trailing '/' is dropped from a folder's path.
    tree.createDir("sub");
    browser.SetObjectName(tree("sub") + QLatin1Char('/'));
    EXPECT_EQ(browser.ObjectName(), QStringLiteral("sub"));
}

// A name is first tried as a path. When that fails, it is looked up among the display names of the
// current folder's objects. The error text differs for "no folder" and for "no match".
TEST_F(ShellBrowserTest, ObjectNameFallsBackToDisplayNamesAndReportsWhatIsMissing)
{
    TShellBrowser browser;
    EXPECT_THROW(browser.SetObjectName(QStringLiteral("x")), EShellBrowserError);
    try {
        // EXPECT_THROW discards the exception, so the call is repeated here to inspect the
        // message.
        browser.SetObjectName(QStringLiteral("x"));
    } catch (const EShellBrowserError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("No active folder was set."));
    }

    // "Trash" parses as no path of the desktop, but names one of its objects.
    browser.SetSpecialFolder(SF_DESKTOP);
    browser.SetObjectName(QStringLiteral("Trash"));
    EXPECT_EQ(browser.DisplayName(true), QStringLiteral("Trash"));
    // The object found by its display name is the desktop's trash, reported as the SF_BITBUCKET
    // special folder.
    EXPECT_EQ(browser.ObjectSpecialFolder(), SF_BITBUCKET);

    browser.SetFolder(tree.path());
    try {
        browser.SetObjectName(QStringLiteral("nothing"));
        FAIL() << "no error";
    } catch (const EShellBrowserError& error) {
        // The message quotes both the name and the folder text, trailing slash included.
        EXPECT_EQ(error.message(),
                  QStringLiteral("Error! Cannot find Object \"nothing\" in Folder \"") + folderText() + '"');
    }
}

TEST_F(ShellBrowserTest, EnterObjectAndSelectFolderAsObjectMoveDownAndUp)
{
    tree.createFile("sub/inner.txt");
    tree.createFile("plain.txt");
    TShellBrowser browser;
    browser.SetFolder(tree.path());
    browser.SetObjectName(QStringLiteral("plain.txt"));
    // A plain file cannot be entered: EnterObject answers false and the folder stays as it was.
    EXPECT_FALSE(browser.EnterObject());

    browser.SetObjectName(QStringLiteral("sub"));
    // Entering a folder object rebinds the browser to it, so Folder now reads the subfolder path
    // with its '/'.
    ASSERT_TRUE(browser.EnterObject());
    EXPECT_EQ(browser.Folder(), tree("sub") + QLatin1Char('/'));
    EXPECT_EQ(listNames(browser), QSet<QString>{QStringLiteral("inner.txt")});

    // SelectFolderAsObject moves up one level and makes the folder just left the current object.
    EXPECT_TRUE(browser.SelectFolderAsObject());
    EXPECT_EQ(browser.Folder(), folderText());
    EXPECT_EQ(browser.ObjectName(), QStringLiteral("sub"));

    // The absolute list of the object binds the same place again.
    PItemIDList absolute = IDListClone(browser.ObjectAbsoluteIDList());
    TShellBrowser other;
    // SetAbsoluteIDList binds the parent folder and selects the last item as the object.
    // SetFolderIDList, given the same list, binds the list itself as the folder.
    other.SetAbsoluteIDList(absolute);
    EXPECT_EQ(other.Folder(), folderText());
    EXPECT_EQ(other.ObjectName(), QStringLiteral("sub"));
    other.SetFolderIDList(absolute);
    EXPECT_EQ(other.Folder(), tree("sub") + QLatin1Char('/'));
    IDListFree(absolute);
}

TEST_F(ShellBrowserTest, EmptyListBindsTheDesktopAndSpecialFoldersBind)
{
    TShellBrowser browser;
    // An empty list (DesktopIDList) binds the desktop, whose children include Computer.
    browser.SetAbsoluteIDList(DesktopIDList);
    EXPECT_EQ(browser.SpecialFolder(), SF_DESKTOP);
    EXPECT_TRUE(listNames(browser).contains(QStringLiteral("Computer")));

    browser.SetSpecialFolder(SF_PERSONAL);
    EXPECT_EQ(browser.SpecialFolder(), SF_PERSONAL);
    // SF_PERSONAL resolves to Documents under the test environment's home.
    EXPECT_EQ(browser.Folder(), QDir(testenv::home()).filePath("Documents") + QLatin1Char('/'));
    // A special folder this system lacks changes nothing.
    browser.SetSpecialFolder(SF_PRINTERS);
    EXPECT_EQ(browser.SpecialFolder(), SF_PERSONAL);
}

TEST_F(ShellBrowserTest, DisplayNameWithoutFolderRaises)
{
    tree.createFile("a.txt");
    TShellBrowser browser;
    browser.SetFolder(tree.path());
    browser.SetObjectName(QStringLiteral("a.txt"));
    // The failed bind drops the folder; the object stays.
    EXPECT_THROW(browser.SetFolder(tree("a.txt")), EShellBrowserError);
    try {
        // DisplayName needs a folder to ask, so it throws even though an object name is still
        // kept. UIObjectOf fails in the same way.
        browser.DisplayName(true);
        FAIL() << "no error";
    } catch (const EShellBrowserError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("No valid folder is currently assigned"));
    }
    EXPECT_THROW(browser.UIObjectOf(platform::IID_IContextMenu), EShellBrowserError);
}
