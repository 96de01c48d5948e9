// Commands without a menu: verbs by name, rename, opening several objects,
// the background menu, the desktop proxy and the drop-file form.
#include "ShellBrowserCommandsFixture.h"

#include "platform/uiobjects/ShellUIObjects.h"
#include "shell/DesktopFolderProxy.h"
#include "shell/DropData.h"

#include <QMimeData>

using namespace shell;

using namespace commandtest;
using platform::encodeFileName;

// A null object means the file with the raw byte name. "default", an empty verb and "OPEN" in any
// case each launch it once, while an unknown verb returns false. For a folder, the verb asks the
// owner to enter it or to show properties through the command outcome instead of launching
// anything.
TEST_F(CommandsTest, InvokeVerbRunsTheNamedOrTheDefaultVerb)
{
    const QString doc = createRawFile("caf\xe9.txt", "x");
    // Takes the file's name as the text after the last slash, the form the browser is bound with.
    const QString name = doc.mid(doc.lastIndexOf(u'/') + 1);
    tree.createDir("sub");
    const struct {
        const char* object;
        const char* verb;
        bool result;
        int launched;
        platform::ContextMenuRequest request;
    } cases[] = {
        {nullptr, "default", true, 1, platform::ContextMenuRequest::None},
        {nullptr, "", true, 1, platform::ContextMenuRequest::None},
        {nullptr, "OPEN", true, 1, platform::ContextMenuRequest::None},
        {nullptr, "frobnicate", false, 0, platform::ContextMenuRequest::None},
        {"sub", "default", true, 0, platform::ContextMenuRequest::EnterFolder},
        {"sub", "properties", true, 0, platform::ContextMenuRequest::ShowProperties},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb);
        // The fake launcher records every launch, so it is emptied for each case.
        launcher->opened.clear();
        TShellBrowser browser;
        bindTo(browser, c.object ? QString::fromLatin1(c.object) : name);
        EXPECT_EQ(browser.InvokeVerb(QString::fromLatin1(c.verb)), c.result);
        ASSERT_EQ(launcher->opened.size(), c.launched);
        if (c.launched) {
            EXPECT_EQ(launcher->opened.first(), encodeFileName(doc));  // the exact bytes of the name
        }
        EXPECT_EQ(browser.CommandOutcome().request, c.request);
    }
}

// Five cases cover the ways out: running, refusal in the select event, refusal before the command,
// an unknown verb and a browser with no folder. Only the first returns true and launches both
// objects, and every case must leave the multi-object list empty.
TEST_F(CommandsTest, InvokeVerbEmptiesMultiObjectsOnEveryWayOut)
{
    tree.createFile("a.txt", "a");
    tree.createFile("b.txt", "b");
    const struct {
        const char* name;
        const char* verb;
        bool refuseSelect;
        bool refuseBefore;
        bool unbound;
    } cases[] = {
        {"ran", "open", false, false, false},
        {"refused on select", "open", true, false, false},
        {"refused before the command", "open", false, true, false},
        {"unknown verb", "frobnicate", false, false, false},
        {"no folder", "open", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcher->opened.clear();
        TShellBrowser browser;
        if (!c.unbound)
            bindTo(browser, QString());
        // The handlers capture the loop's case by reference and answer with its refusal flags.
        browser.OnContextMenuSelect = [&](QObject*, const QString&, bool& execute) { execute = !c.refuseSelect; };
        browser.OnBeforeShellCommand = [&](QObject*, const QString&, const TZavPathList&, bool& allowed) {
            allowed = !c.refuseBefore;
        };
        const QStringList objects{"a.txt", "b.txt"};
        browser.SetMultiObjects(&objects);
        const bool ran = browser.InvokeVerb(QString::fromLatin1(c.verb));
        EXPECT_EQ(ran, QByteArray(c.name) == "ran");
        EXPECT_EQ(launcher->opened.size(), ran ? 2 : 0);
        EXPECT_TRUE(browser.MultiObjects().isEmpty());
    }
}

// The select event sees the verb as passed, here empty. The before-command event comes after it
// with the verb resolved to "default" and the full paths joined by semicolons.
TEST_F(CommandsTest, InvokeVerbCallsSelectBeforeTheCommandEvent)
{
    tree.createFile("a.txt", "a");
    TShellBrowser browser;
    bindTo(browser, QStringLiteral("a.txt"));
    QStringList events;
    browser.OnContextMenuSelect = [&](QObject*, const QString& verb, bool&) { events << "select " + verb; };
    browser.OnBeforeShellCommand = [&](QObject*, const QString& verb, const TZavPathList& paths, bool&) {
        events << "before " + verb + " " + paths.Entries().join(u';');
    };
    EXPECT_TRUE(browser.InvokeVerb(QString()));
    EXPECT_EQ(events, (QStringList{"select ", "before default " + tree("a.txt")}));
}

// An absolute path may sit beside relative names. Only files are launched, in list order, while
// the folder and the missing name are skipped.
TEST_F(CommandsTest, DefaultOnSeveralObjectsReportsWhatItOpened)
{
    const QString a = tree.createFile("a.txt", "a");
    const QString b = tree.createFile("deep/b.txt", "b");
    tree.createDir("sub");
    TShellBrowser browser;
    bindTo(browser, QString());
    const QStringList objects{"a.txt", "sub", "gone.txt", b};
    browser.SetMultiObjects(&objects);
    EXPECT_TRUE(browser.InvokeVerb(QStringLiteral("default")));
    EXPECT_EQ(launcher->opened, (QList<QByteArray>{encodeFileName(a), encodeFileName(b)}));

    // Folders are entered by their owner and missing paths name nothing:
    // neither counts as opened.
    launcher->opened.clear();
    // OpenEach answers only the paths it launched.
    EXPECT_EQ(browser.OpenEach({tree("sub"), tree("gone.txt"), a}), QStringList{a});
    const QStringList nothing{"sub", "gone.txt"};
    browser.SetMultiObjects(&nothing);
    // When nothing in the list can be opened, the verb reports false.
    EXPECT_FALSE(browser.InvokeVerb(QStringLiteral("default")));
}

// Paths placed in the runner's keep list survive the delete, and its result code stands for the
// operation's outcome. With an empty object list the current object a.txt is the only target. The
// verb returns true when at least one target is gone, and false when all are kept or the operation
// is cancelled with ECANCELED.
TEST_F(CommandsTest, InvokeVerbDeleteIsDoneWhenATargetIsGone)
{
    const struct {
        const char* name;
        QStringList objects;
        QStringList keep;
        int resultCode;
        bool result;
        QStringList deleted;
    } cases[] = {
        {"one object", {}, {}, 0, true, {"a.txt"}},
        {"one object kept", {}, {"a.txt"}, 0, false, {}},
        {"two, one kept", {"a.txt", "b.txt"}, {"b.txt"}, 0, true, {"a.txt"}},
        {"cancelled", {"a.txt", "b.txt"}, {"a.txt", "b.txt"}, ECANCELED, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are recreated for each case, because an earlier case may have deleted them.
        tree.createFile("a.txt", "a");
        tree.createFile("b.txt", "b");
        runner->keep.clear();
        for (const QString& name : c.keep)
            runner->keep << tree(name);
        runner->resultCode = c.resultCode;
        TShellBrowser browser;
        bindTo(browser, QStringLiteral("a.txt"));
        browser.SetMultiObjects(&c.objects);
        EXPECT_EQ(browser.InvokeVerb(QStringLiteral("Delete")), c.result);
        QStringList deleted;
        for (const QString& name : c.deleted)
            deleted << tree(name);
        EXPECT_EQ(browser.DeletedPaths(), deleted);
    }
}

// With an OnRename handler the owner does the rename. Without one, the command outcome carries
// StartRename and the object's path, and the file itself is left untouched.
TEST_F(CommandsTest, RenameGoesToTheOwnerOrIsLeftToIt)
{
    tree.createFile("a.txt", "a");
    TShellBrowser browser;
    bindTo(browser, QStringLiteral("a.txt"));
    int renames = 0;
    browser.OnRename = [&](QObject*) { ++renames; };
    EXPECT_TRUE(browser.InvokeVerb(QStringLiteral("rename")));
    EXPECT_EQ(renames, 1);

    browser.OnRename = nullptr;
    bindTo(browser, QStringLiteral("a.txt"));
    EXPECT_TRUE(browser.InvokeVerb(QStringLiteral("Rename")));
    EXPECT_EQ(browser.CommandOutcome().request, platform::ContextMenuRequest::StartRename);
    EXPECT_EQ(browser.CommandOutcome().paths, QStringList{tree("a.txt")});
    EXPECT_TRUE(QFile::exists(tree("a.txt")));
}

// The name is passed in and out. On success it keeps the new name, and the object's path follows
// it.
TEST_F(CommandsTest, RenameRenamesTheCurrentObjectAndAnswersItsName)
{
    tree.createFile("a.txt", "a");
    tree.createFile("taken.txt", "t");
    const QString rawName = platform::decodeFileName(QByteArray("\xff-b.txt"));
    TShellBrowser browser;
    bindTo(browser, QStringLiteral("a.txt"));

    QString name = rawName;
    EXPECT_TRUE(browser.Rename(name));
    EXPECT_EQ(name, rawName);
    EXPECT_EQ(browser.ObjectPath(), tree.path() + u'/' + rawName);  // the object follows its new name
    struct stat st;
    // lstat on the raw bytes confirms that the file on disk carries byte 0xFF exactly, not some
    // re-encoding of it.
    EXPECT_EQ(::lstat((QFile::encodeName(tree.path()) + "/\xff-b.txt").constData(), &st), 0);

    // A name in use is never taken over; the answer is the name kept.
    name = QStringLiteral("taken.txt");
    // A taken name is refused, the argument is reset to the current name, and the other file's
    // content stays "t".
    EXPECT_FALSE(browser.Rename(name));
    EXPECT_EQ(name, rawName);
    QFile taken(tree("taken.txt"));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("t"));
}

// A plain directory yields a background menu, while the drives special folder does not.
TEST_F(CommandsTest, TheBackgroundMenuIsPreparedWhereTheFolderHasOne)
{
    TShellBrowser browser;
    browser.SetFolder(tree.path());
    EXPECT_TRUE(browser.QueryBackgroundMenu());
    browser.SetSpecialFolder(SF_DRIVES);
    EXPECT_FALSE(browser.QueryBackgroundMenu());
}

TEST_F(CommandsTest, TheDesktopProxyHandsOutItsDataObject)
{
    const QString a = tree.createFile("one/a.txt", "a");
    const QString b = tree.createFile("two/b.txt", "b");
    platform::IdListPtr first(IDListFromPath(a));
    platform::IdListPtr second(IDListFromPath(b));
    const std::vector<const platform::ItemIdList*> lists{first.get(), second.get()};

    // A desktop folder without a prepared object builds a data object from absolute lists in two
    // different directories.
    TZavDesktopFolder plain;
    platform::RefPtr<platform::RefCounted> made;
    ASSERT_EQ(plain.uiObjectOf(nullptr, lists, platform::IID_IDataObject, made), 0);
    const auto data = platform::queryInterface<platform::DataObject>(made);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->filePaths(), (QList<QByteArray>{encodeFileName(a), encodeFileName(b)}));

    // The prepared object answers, whatever the items; other ids go to the desktop.
    TZavDesktopFolder proxy(data);
    platform::RefPtr<platform::RefCounted> answered;
    ASSERT_EQ(proxy.uiObjectOf(nullptr, {first.get()}, platform::IID_IDataObject, answered), 0);
    EXPECT_EQ(answered.get(), made.get());
    platform::RefPtr<platform::RefCounted> menu;
    ASSERT_EQ(proxy.uiObjectOf(nullptr, lists, platform::IID_IContextMenu, menu), 0);
    EXPECT_TRUE(platform::queryInterface<platform::ContextMenu>(menu));
}

// The names hold byte 0xE9, a space and a literal "%20". The drop bytes must decode back to the
// exact same paths, and they must equal the data object's own text/uri-list. An empty path list
// gives empty bytes.
TEST_F(CommandsTest, DropFilesNameEveryPathExactly)
{
    const QString odd = createRawFile("a\xe9 b%20.txt");
    const QStringList paths{odd, tree.createFile("c d.txt")};
    const QByteArray drop = TShellBrowser::GetDropFiles(paths);
    // Read back by the drop helpers, and the same as a data object's own list.
    EXPECT_EQ(FileNamesFromHDrop(drop), std::optional<QStringList>(paths));
    TShellBrowser browser;
    browser.SetFolder(tree.path());
    const QStringList absolute = paths;
    browser.SetMultiObjects(&absolute);
    const auto data = platform::queryInterface<platform::DataObject>(browser.UIObjectOf(platform::IID_IDataObject));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->mimeData(false)->data(QStringLiteral("text/uri-list")), drop);
    EXPECT_TRUE(TShellBrowser::GetDropFiles({}).isEmpty());
}
