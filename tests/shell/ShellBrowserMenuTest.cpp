// The shell's context menu merged with the application's popup: where the
// entries go, what a choice returns, the events around a verb and the
// refusals of a read-only browser.
#include "ShellBrowserCommandsFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QWindow>

using namespace shell;

using namespace commandtest;
using platform::encodeFileName;

namespace {

// These are the shell's own entries for one file in a writable browser with no rename handler, in
// order, with "-" for separators as describe writes them.
const QString kShellEntries = QStringLiteral("Open,-,Cut,Copy,-,Make Link,Move to Trash,-,Properties");

// The application's popup: two items and a submenu of two.
struct ApplicationMenu {
    QMenu menu;
    QMenu* more = nullptr;
    QStringList clicked;
    // Counts the aboutToShow signals of the top menu; the merge must fire it exactly once.
    int prepared = 0;
    ApplicationMenu()
    {
        for (const char* text : {"App One", "App Two"})
            QObject::connect(menu.addAction(QString::fromLatin1(text)), &QAction::triggered, &menu,
                             [this, text] { clicked << QString::fromLatin1(text); });
        more = menu.addMenu(QStringLiteral("More"));
        for (const char* text : {"Inner A", "Inner B"})
            more->addAction(QString::fromLatin1(text));
        QObject::connect(&menu, &QMenu::aboutToShow, &menu, [this] { ++prepared; });
    }
    QAction* item(const char* text) const { return actionNamed(menu, QString::fromLatin1(text)); }
};

}  // namespace

// Each case fixes where the shell entries land: at the end, on top, after a given item, or inside
// the submenu that holds the insertion item. "On top" combined with an insertion item puts them at
// the head of that item's own menu.
TEST_F(CommandsTest, ShellEntriesAreMergedAtTheirPlaceAndTheApplicationMenuStaysAsItWas)
{
    tree.createFile("a.txt", "a");
    const struct {
        const char* name;
        bool onTop;
        const char* insertAfter;  // an item of the top menu, or "Inner A" inside "More"
        QString expected;
    } cases[] = {
        {"at the end", false, nullptr, "App One,App Two,More[Inner A,Inner B]," + kShellEntries},
        {"on top", true, nullptr, kShellEntries + ",App One,App Two,More[Inner A,Inner B]"},
        {"after an item", false, "App One", "App One," + kShellEntries + ",App Two,More[Inner A,Inner B]"},
        {"inside a submenu", false, "Inner A", "App One,App Two,More[Inner A," + kShellEntries + ",Inner B]"},
        {"on top of the insertion item's menu", true, "Inner A", "App One,App Two,More[" + kShellEntries
                                                                     + ",Inner A,Inner B]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationMenu application;
        QAction* insertion = nullptr;
        // "Inner A" lives in the More submenu, so it is taken from there; the other insertion
        // items are top-level.
        if (c.insertAfter)
            insertion = QByteArray(c.insertAfter) == "Inner A" ? application.more->actions().first()
                                                               : application.item(c.insertAfter);
        TShellBrowser browser;
        bindTo(browser, QStringLiteral("a.txt"));
        browser.SetShowContextMenuOnTop(c.onTop);
        // The driver only records the captions shown and closes the menu without choosing
        // anything.
        MenuDriver driver([](QMenu& menu) {
            menu.close();
        });
        QString verb = QStringLiteral("<unset>");
        browser.ShowContextMenu(QPoint(5, 5), &application.menu, verb, insertion);
        EXPECT_EQ(driver.opened, 1);
        EXPECT_EQ(driver.shown.join(u','), c.expected);
        // Closing without a choice still writes the verb: "<unset>" is replaced by an empty
        // string.
        EXPECT_EQ(verb, QString());
        EXPECT_EQ(application.prepared, 1);  // the application's on-popup handler ran once
        // Afterwards the application menu has its original captions, so the merged shell entries
        // were only there while the popup was open.
        EXPECT_EQ(describe(application.menu).join(u','), "App One,App Two,More[Inner A,Inner B]");
    }
}

// TrackShellMenu adds the shell entries to the caller's menu for showing. The checks after it
// confirm the menu holds only its own item again and has no default action left behind.
TEST_F(CommandsTest, APopupTheCallerKeepsHoldsTheShellEntriesOnlyWhileShown)
{
    tree.createFile("a.txt", "a");
    QMenu own;
    own.addAction(QStringLiteral("Mine"));
    TShellBrowser browser;
    bindTo(browser, QStringLiteral("a.txt"));
    MenuDriver driver([](QMenu& menu) { menu.close(); });
    QString verb;
    browser.TrackShellMenu(&own, QPoint(5, 5), verb);
    EXPECT_EQ(driver.shown.join(u','), "Mine," + kShellEntries);
    EXPECT_EQ(describe(own).join(u','), QStringLiteral("Mine"));
    EXPECT_EQ(own.defaultAction(), nullptr);
}

TEST_F(CommandsTest, TheVerbTellsWhatWasChosen)
{
    // The name is raw bytes. Opening it must hand the launcher exactly the encoded path, not a
    // lossy re-encoding.
    const QString doc = createRawFile("r\xe9sum\xe9.txt", "x");  // no UTF-8: the name must stay whole
    // The object is selected by its name within the tree rather than by its full path.
    const QString name = doc.mid(doc.lastIndexOf(u'/') + 1);
    const struct {
        const char* name;
        const char* choice;  // nullptr: the menu is closed
        QString verb;
        QStringList clicked;
        int launched;
    } cases[] = {
        {"a shell entry", "Open", "open", {}, 1},
        {"an application item", "App Two", "", {"App Two"}, 0},
        {"nothing", nullptr, "", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcher->opened.clear();
        ApplicationMenu application;
        TShellBrowser browser;
        bindTo(browser, name);
        // menuVerb runs ShowContextMenu while a MenuDriver acts on the modal popup once it is up,
        // then returns the verb the browser wrote.
        const QString verb = menuVerb(browser, &application.menu, [&](QMenu& menu) {
            if (c.choice)
                choose(menu, QString::fromLatin1(c.choice));
            else
                menu.close();
        });
        // A shell entry gives its command name. An application item or a closed menu gives an
        // empty verb.
        EXPECT_EQ(verb, c.verb);
        EXPECT_EQ(application.clicked, c.clicked);
        ASSERT_EQ(launcher->opened.size(), c.launched);
        if (c.launched) {
            EXPECT_EQ(launcher->opened.first(), encodeFileName(doc));
        }
    }
}

TEST_F(CommandsTest, WithoutAShellMenuTheVerbIsErrorAndTheApplicationMenuShowsAlone)
{
    ApplicationMenu application;
    TShellBrowser browser;
    bindTo(browser, QString());  // a folder without an object: no menu to build
    QStringList shown;
    const QString verb = menuVerb(
        browser, &application.menu, [](QMenu& menu) { choose(menu, QStringLiteral("App One")); }, nullptr, &shown);
    // With no current object there is no shell menu, so the application menu shows on its own and
    // the verb is "__ERROR__". The application item still runs.
    EXPECT_EQ(verb, QStringLiteral("__ERROR__"));
    EXPECT_EQ(shown.join(u','), "App One,App Two,More[Inner A,Inner B]");
    EXPECT_EQ(application.clicked, QStringList{"App One"});

    QString alone;
    // With neither a shell menu nor an application menu nothing is shown, and the verb is again
    // "__ERROR__".
    browser.ShowContextMenu(QPoint(5, 5), nullptr, alone);
    EXPECT_EQ(alone, QStringLiteral("__ERROR__"));
}

TEST_F(CommandsTest, EventsComeInOrderAndEitherCanStopTheVerb)
{
    tree.createFile("a.txt", "a");
    tree.createFile("b.txt", "b");
    const struct {
        const char* name;
        bool allowBefore;
        bool allowSelect;
        QStringList events;
        QString verb;
    } cases[] = {
        {"both allow", true, true, {"before open", "select open"}, "open"},
        {"refused before the command", false, true, {"before open"}, ""},
        {"refused on select", true, false, {"before open", "select open"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcher->opened.clear();
        TShellBrowser browser;
        bindTo(browser, QString());
        QStringList events;
        QStringList paths;
        // OnBeforeShellCommand comes first, with the verb and the target paths. When it refuses,
        // OnContextMenuSelect is never called.
        browser.OnBeforeShellCommand = [&](QObject* sender, const QString& verb, const TZavPathList& list,
                                           bool& allowed) {
            EXPECT_EQ(sender, &browser);
            events << "before " + verb;
            paths = list.Entries();
            allowed = c.allowBefore;
        };
        // OnContextMenuSelect arrives with execute preset to true. Setting it false stops the
        // command and empties the verb.
        browser.OnContextMenuSelect = [&](QObject*, const QString& verb, bool& execute) {
            EXPECT_TRUE(execute);
            events << "select " + verb;
            execute = c.allowSelect;
        };
        // The objects are given as bare names, in reverse order, to show that the handler receives
        // full, sorted paths.
        const QStringList objects{"b.txt", "a.txt"};
        browser.SetMultiObjects(&objects);
        const QString verb = menuVerb(browser, nullptr, [](QMenu& menu) { choose(menu, QStringLiteral("Open")); });
        EXPECT_EQ(events, c.events);
        // Whole paths, sorted.
        EXPECT_EQ(paths, (QStringList{tree("a.txt"), tree("b.txt")}));
        EXPECT_EQ(verb, c.verb);
        // A refused verb ran nothing.
        EXPECT_EQ(launcher->opened.size(), c.verb.isEmpty() ? 0 : 2);
        // The multi-object list is cleared after the menu, whatever the outcome.
        EXPECT_TRUE(browser.MultiObjects().isEmpty());
    }
}

// A read-only browser still offers delete, cut and paste, and reports the choice to
// OnContextMenuSelect, but carries none of them out. No runner request is made, the file and the
// clipboard are untouched, and nothing is pasted into sub.
TEST_F(CommandsTest, AReadOnlyBrowserRefusesDeleteCutAndPaste)
{
    const QString file = tree.createFile("a.txt", "a");
    tree.createDir("sub");
    const struct {
        const char* object;
        const char* entry;
        bool shift;
    } cases[] = {
        {"a.txt", "Move to Trash", false},
        {"a.txt", "Delete Permanently", true},
        {"a.txt", "Cut", false},
        {"sub", "Paste", false},
    };
    // Something to paste, and a marker that tells whether the clipboard changed.
    auto* offered = new QMimeData;
    // The same GetDropFiles bytes are compared after each case, proving that Cut did not replace
    // the clipboard.
    offered->setData(QStringLiteral("text/uri-list"), TShellBrowser::GetDropFiles({file}));
    QGuiApplication::clipboard()->setMimeData(offered);
    // The Shift press goes to a shown window. With Shift held the menu offers "Delete Permanently"
    // in place of "Move to Trash".
    QWindow window;  // where the Shift key goes
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Shift is held only while the menu is built and a choice is made, then released before
        // the checks.
        if (c.shift)
            QTest::keyPress(&window, Qt::Key_Shift, Qt::ShiftModifier);
        TShellBrowser browser;
        bindTo(browser, QString::fromLatin1(c.object));
        browser.SetReadOnly(true);
        QStringList selected;
        browser.OnContextMenuSelect = [&](QObject*, const QString& verb, bool&) { selected << verb; };
        const QString verb =
            menuVerb(browser, nullptr, [&](QMenu& menu) { choose(menu, QString::fromLatin1(c.entry)); });
        if (c.shift)
            QTest::keyRelease(&window, Qt::Key_Shift, Qt::NoModifier);
        EXPECT_EQ(verb, QString());
        EXPECT_EQ(selected.size(), 1);  // the verb was offered, then refused
        EXPECT_TRUE(runner->requests.isEmpty());
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/uri-list")),
                  TShellBrowser::GetDropFiles({file}));
        EXPECT_FALSE(QFile::exists(tree("sub/a.txt")));
    }
}

// The Rename entry appears only when OnRename is set. Choosing it calls the handler with the
// browser as sender and returns "rename", and the file stays where it is.
TEST_F(CommandsTest, RenameInTheMenuIsTheOwnersWhenItListens)
{
    tree.createFile("a.txt", "a");
    TShellBrowser browser;
    bindTo(browser, QStringLiteral("a.txt"));
    QStringList shown;
    menuVerb(browser, nullptr, [](QMenu& menu) { menu.close(); }, nullptr, &shown);
    EXPECT_EQ(shown.join(u','), kShellEntries);  // nobody to edit the name: no rename

    int renames = 0;
    browser.OnRename = [&](QObject* sender) {
        EXPECT_EQ(sender, &browser);
        ++renames;
    };
    bindTo(browser, QStringLiteral("a.txt"));
    const QString verb =
        menuVerb(browser, nullptr, [](QMenu& menu) { choose(menu, QStringLiteral("Rename…")); }, nullptr, &shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("Rename…")));
    EXPECT_EQ(verb, QStringLiteral("rename"));
    EXPECT_EQ(renames, 1);
    EXPECT_TRUE(QFile::exists(tree("a.txt")));
}

// The delete verb is reported only when at least one target is gone afterwards, and DeletedPaths
// lists exactly the gone ones. The runner's keep list stands for files that survive the operation.
TEST_F(CommandsTest, ADeleteIsReportedForTheTargetsThatAreGone)
{
    const struct {
        const char* name;
        QStringList keep;  // names the deletion leaves behind
        QString verb;
        QStringList deleted;
    } cases[] = {
        {"all gone", {}, "delete", {"a.txt", "b.txt"}},
        {"one of two gone", {"a.txt"}, "delete", {"b.txt"}},
        {"none gone", {"a.txt", "b.txt"}, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are made again for each case, since an earlier case deleted them.
        tree.createFile("a.txt", "a");
        tree.createFile("b.txt", "b");
        runner->keep.clear();
        for (const QString& name : c.keep)
            runner->keep << tree(name);
        TShellBrowser browser;
        bindTo(browser, QString());
        const QStringList objects{"a.txt", "b.txt"};
        browser.SetMultiObjects(&objects);
        const QString verb =
            menuVerb(browser, nullptr, [](QMenu& menu) { choose(menu, QStringLiteral("Move to Trash")); });
        EXPECT_EQ(verb, c.verb);
        QStringList deleted;
        for (const QString& name : c.deleted)
            deleted << tree(name);
        EXPECT_EQ(browser.DeletedPaths(), deleted);
    }
}

// Full paths in two folders share one menu, and the missing path is dropped. Open launches each
// remaining file, and Move to Trash sends a single request holding both sources.
TEST_F(CommandsTest, OneMenuActsOnObjectsOfTwoFolders)
{
    const QString one = tree.createFile("one/a.txt", "a");
    const QString two = tree.createFile("two/b.txt", "b");
    const QString missing = tree("two/missing.txt");
    for (const char* entry : {"Open", "Move to Trash"}) {
        SCOPED_TRACE(entry);
        launcher->opened.clear();
        runner->requests.clear();
        TShellBrowser browser;
        browser.SetFolder(tree.path());
        const QStringList objects{one, missing, two};
        browser.SetMultiObjects(&objects);
        const QString verb = menuVerb(browser, nullptr, [&](QMenu& menu) { choose(menu, QString::fromLatin1(entry)); });
        if (QByteArray(entry) == "Open") {
            EXPECT_EQ(verb, QStringLiteral("open"));
            EXPECT_EQ(launcher->opened, (QList<QByteArray>{encodeFileName(one), encodeFileName(two)}));
        } else {
            EXPECT_EQ(verb, QStringLiteral("delete"));
            ASSERT_EQ(runner->requests.size(), 1);
            // The sources keep the given order, with the missing entry removed.
            EXPECT_EQ(runner->requests.first().sources, (QStringList{one, two}));
            EXPECT_EQ(browser.DeletedPaths(), (QStringList{one, two}));
        }
        EXPECT_TRUE(browser.MultiObjects().isEmpty());
    }
}

// The Open With submenu is built from the desktop entries for the file's type. Triggering one
// starts it with the file and returns "openwith:" followed by the entry's file name.
TEST_F(CommandsTest, OpenWithIsASubmenuOfTheTypesApplicationsAndStartsTheChosenOne)
{
    // Installed before GIO is first asked: it reads the entries once.
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QDir().mkpath(applications);
    QFile entry(applications + "/vantreltest-reader.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The entry claims text/plain, which the ".txt" file is expected to map to.
    entry.write("[Desktop Entry]\nType=Application\nName=Test Reader\nMimeType=text/plain;\nExec=/bin/true %f\n");
    entry.close();
    tree.createFile("a.txt", "a");
    TShellBrowser browser;
    bindTo(browser, QStringLiteral("a.txt"));
    QMenu popup;
    QStringList inOpenWith;
    MenuDriver driver([&](QMenu& menu) {
        QAction* openWith = actionNamed(menu, QStringLiteral("Open With"));
        if (!openWith || !openWith->menu()) {
            menu.close();
            return;
        }
        inOpenWith = describe(*openWith->menu());
        // The action is triggered directly, because it sits in a submenu that choose, which only
        // searches the given menu's own actions, does not reach.
        if (QAction* reader = actionNamed(*openWith->menu(), QStringLiteral("Test Reader")))
            reader->trigger();
        else
            menu.close();
    });
    QString verb;
    browser.ShowContextMenu(QPoint(5, 5), &popup, verb);
    // One entry on the top level, right after Open; the applications inside it.
    EXPECT_TRUE(driver.shown.join(u',').startsWith("Open,Open With[")) << driver.shown.join(u',').toStdString();
    EXPECT_TRUE(inOpenWith.contains("Test Reader")) << inOpenWith.join(u',').toStdString();
    EXPECT_EQ(verb, "openwith:vantreltest-reader.desktop");
    // The launcher records the entry id followed by the path, and nothing goes through plain
    // opening, so opened stays empty.
    EXPECT_EQ(launcher->startedWith, QStringList{"vantreltest-reader.desktop " + tree("a.txt")});
    EXPECT_TRUE(launcher->opened.isEmpty());
}
