// The built-in background menu of the shell list on temporary trees: the New
// submenu from the process's own Templates folder, new files and folders
// under free names with their rename started, Paste and Paste Link, and the
// view, arrange and refresh entries acting on the list.
#include "ShellListFixture.h"

#include "controls/list/BackgroundContextMenu.h"
#include "platform/fileops/FileOperationRunner.h"
#include "shell/ShellFolders.h"
#include "shell/ShellState.h"
#include "shell/SystemImageList.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace controls;
using namespace shell;

namespace {

// Reads a whole file for comparison. A file that cannot be opened gives the text "<missing>", so a
// failed expectation prints something readable instead of matching an empty file.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Sets the clipboard to a text/uri-list with every URI ended by CR LF. QClipboard takes ownership
// of the QMimeData, so a new one is allocated on each call.
void putFilesOnClipboard(const QStringList& uris)
{
    auto* data = new QMimeData;
    data->setData("text/uri-list", (uris.join("\r\n") + "\r\n").toUtf8());
    QGuiApplication::clipboard()->setMimeData(data);
}

// Renders an icon at 16×16 and converts it to one pixel format. QIcon has no value equality, so
// two icons are compared by their pixels.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// Each test starts with an empty clipboard and the runner set to nullptr. Teardown restores the
// previous runner and empties the Templates folder, which the New submenu is built from.
class BackgroundContextMenuTest : public ShellListTest {
protected:
    void SetUp() override
    {
        ShellListTest::SetUp();
        // The New submenu lists what this folder holds, so an empty path would leave every
        // template check with nothing to test.
        templates = SpecialFolderPath(SF_TEMPLATES);
        ASSERT_FALSE(templates.isEmpty());
        // The runner in place before is kept, so TearDown can put it back after the test ran with
        // the runner set by nullptr.
        m_previousRunner = platform::setFileOperationRunner(nullptr);
        // A clipboard left over from another test would enable Paste and Paste Link before the
        // test puts anything there.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        platform::setFileOperationRunner(m_previousRunner);
        ShellListTest::TearDown();
        // The Templates folder belongs to the whole test process.
        QDir dir(templates);
        // Removing the folder and then recreating it empties it but keeps the path valid for the
        // next SetUp.
        dir.removeRecursively();
        QDir().mkpath(templates);
    }
    // ASSERT_TRUE in a void helper returns only from the helper. A failed open skips the write,
    // and the caller then sees the template missing from the menu.
    void addTemplate(const QString& name, const QByteArray& data)
    {
        QFile file(QDir(templates).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // Matches on TypeName, which is the caption shown in the menu. Returns nullptr when no entry
    // has that caption.
    TZavNewFileMenuItem* newFileItem(TZavBackgroundContextMenu& menu, const QString& caption)
    {
        for (TZavNewFileMenuItem* item : menu.NewFileItems())
            if (item->TypeName() == caption)
                return item;
        return nullptr;
    }
    // Ends the caption edit that a new item opened, keeping its name.
    void endEdit()
    {
        // The caption editor is a QLineEdit child of the current view. Return commits it with the
        // name that was just made, so later steps see a known file name.
        if (auto* editor = list->currentView()->findChild<QLineEdit*>())
            QTest::keyClick(editor, Qt::Key_Return);
        // The wait covers the case where no editor was found: editing must still end within
        // kTimeoutMs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isEditing(); }, kTimeoutMs));
    }

    QString templates;
    std::shared_ptr<platform::FileOperationRunner> m_previousRunner;
};

// The hidden template and the folder template should produce no entries. That is why three entries
// are expected from five entries in Templates.
TEST_F(BackgroundContextMenuTest, NewOffersOneEntryPerTemplateAndCreatesCopiesUnderFreeNames)
{
    addTemplate("notes.txt", "notes template\n");
    addTemplate("Letter.odt", "letter bytes");
    addTemplate("Invoice.odt", "invoice bytes");
    addTemplate(".hidden.txt", "never offered");
    QDir(templates).mkdir("Folder template");
    // The type name the system gives for .txt is both the caption of the one .txt entry and the
    // base name of the file it makes.
    const QString textType = TZavSystemImageList::TypeNameOfExtension(".txt");
    ASSERT_FALSE(textType.isEmpty());
    // A file under the first candidate's name is never opened for writing.
    tree.createFile(textType + ".txt", "keep me");
    // The file "<type name>.txt" was created above, so a new text file cannot take that name.
    TZavShellList& l = show(tree.path());
    TZavBackgroundContextMenu& menu = *l.BackgroundMenu();

    // Two templates of one type go by their own names; a type of its own
    // gives its type name.
    struct Expected {
        QString caption, key, file;
    };
    // Both .odt templates share one type, so each is captioned by its own base name. notes.txt is
    // the only .txt template, so it is captioned by the type name, not "notes".
    const std::vector<Expected> expected = {
        {"Invoice", ".odt", "Invoice.odt"}, {"Letter", ".odt", "Letter.odt"}, {textType, ".txt", "notes.txt"}};
    // Matching the count shows that ".hidden.txt" and "Folder template" were both left out.
    ASSERT_EQ(menu.NewFileItems().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const TZavNewFileMenuItem& item = *menu.NewFileItems()[i];
        SCOPED_TRACE(expected[i].file.toStdString());
        EXPECT_EQ(item.TypeName(), expected[i].caption);
        EXPECT_EQ(item.text(), expected[i].caption);
        EXPECT_EQ(item.TypeKey(), expected[i].key);
        EXPECT_EQ(item.TemplateFile(), QDir(templates).filePath(expected[i].file));
        // QList<QAction*>::contains takes a non-const pointer, hence the const_cast on an item
        // only read here.
        EXPECT_TRUE(menu.NewMenu()->actions().contains(const_cast<TZavNewFileMenuItem*>(&item)));
        // The expected icon is the system image for the extension, with both flags false.
        const int icon = TZavSystemImageList::IconIndexOfExtension(expected[i].key, false, false);
        EXPECT_EQ(iconImage(item.icon()), iconImage(SystemImages->icon(icon)));
    }

    // Clicking an entry copies its template and opens the new name for editing.
    newFileItem(menu, textType)->trigger();
    // The new file is named from caption and key. "<type>.txt" is taken, so the counter starts at
    // 2, e.g. "Text Document (2).txt" if the type name were "Text Document".
    const QString second = textType + " (2).txt";
    EXPECT_EQ(contents(tree(second)), "notes template\n");
    // The file that already held the first candidate name keeps its contents, so it was never
    // overwritten.
    EXPECT_EQ(contents(tree(textType + ".txt")), "keep me");
    EXPECT_TRUE(l.isEditing());
    EXPECT_EQ(selectedCaptions(), QStringList{second});
    endEdit();
    // Caption "Letter" with key ".odt" gives "Letter.odt", which is free, so no counter is added.
    newFileItem(menu, "Letter")->trigger();
    EXPECT_EQ(contents(tree("Letter.odt")), "letter bytes");
    EXPECT_EQ(selectedCaptions(), QStringList{"Letter.odt"});
    endEdit();

    // A template that went away after the menu was made leaves nothing behind.
    ASSERT_TRUE(QFile::remove(QDir(templates).filePath("Invoice.odt")));
    // NewFile returns the path it made. It returns empty when the template is gone, and then it
    // neither creates a file nor starts a rename.
    EXPECT_TRUE(menu.NewFile(*newFileItem(menu, "Invoice")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tree("Invoice.odt")));
    EXPECT_FALSE(l.isEditing());
}

TEST_F(BackgroundContextMenuTest, NewFolderAndAnEmptyNewFileTakeTheNextFreeNameAndStartTheirRename)
{
    TZavShellList& l = show(tree.path());
    TZavBackgroundContextMenu& menu = *l.BackgroundMenu();
    // The first new folder takes NewFolderText as it stands.
    menu.NewFolderAction()->trigger();
    EXPECT_TRUE(QFileInfo(tree(NewFolderText)).isDir());
    EXPECT_EQ(selectedCaptions(), QStringList{NewFolderText});
    EXPECT_TRUE(l.isEditing());
    endEdit();
    // The first folder now holds NewFolderText, so the second one gets the " (2)" suffix.
    menu.NewFolderAction()->trigger();
    EXPECT_TRUE(QFileInfo(tree(NewFolderText + " (2)")).isDir());
    EXPECT_EQ(selectedCaptions(), QStringList{NewFolderText + " (2)"});
    EXPECT_TRUE(l.isEditing());
    endEdit();

    // Without a template the new file is empty; a name taken by a folder is skipped.
    tree.createDir("Draft.md");
    // An item with no template file: NewFile writes an empty file named from caption "Draft" and
    // key ".md".
    const TZavNewFileMenuItem empty(nullptr, QString(), ".md", "Draft");
    // "Draft.md" is taken by a directory, and that counts as taken just as a file would, so the
    // result is "Draft (2).md".
    const QString made = menu.NewFile(empty);
    EXPECT_EQ(made, tree("Draft (2).md"));
    EXPECT_EQ(QFileInfo(made).size(), 0);
    EXPECT_TRUE(QFileInfo(made).isFile());
    EXPECT_EQ(selectedCaptions(), QStringList{"Draft (2).md"});
    EXPECT_TRUE(l.isEditing());
}

TEST_F(BackgroundContextMenuTest, NewLinkAsksForItsTargetAndStartsTheRename)
{
    const QString target = tree.createFile("elsewhere/target.txt", "t");
    tree.createDir("shown");
    TZavShellList& l = show(tree("shown"));
    TZavBackgroundContextMenu& menu = *l.BackgroundMenu();
    QString askedIn;
    // Stands in for the file chooser. It records which folder it was asked about and returns the
    // target; the link is then named after the target's file name.
    menu.ChooseLinkTarget = [&](QWidget*, const QString& folder) {
        askedIn = folder;
        return target;
    };
    menu.NewLinkAction()->trigger();
    // Both sides go through cleanPath, so a trailing slash or a different spelling of the same
    // folder still compares equal.
    EXPECT_EQ(QDir::cleanPath(askedIn), QDir::cleanPath(tree("shown")));
    EXPECT_EQ(QFileInfo(tree("shown/target.txt")).symLinkTarget(), target);
    EXPECT_EQ(selectedCaptions(), QStringList{"target.txt"});
    EXPECT_TRUE(l.isEditing());
    endEdit();

    // Cancelling the question makes nothing.
    menu.ChooseLinkTarget = [](QWidget*, const QString&) { return QString(); };
    // An empty answer from the chooser makes NewLink return an empty path and create nothing.
    EXPECT_TRUE(menu.NewLink().isEmpty());
    // QDir::System makes links and special entries count too, so the only entry must be the link
    // made earlier.
    EXPECT_EQ(QDir(tree("shown")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 1);
}

TEST_F(BackgroundContextMenuTest, PasteCopiesAndPasteLinkNeverReplacesAnExistingFile)
{
    // "b" already has its own report.doc with different contents. That is the file Paste Link must
    // never replace.
    const QString report = tree.createFile("a/report.doc", "theirs");
    const QString notes = tree.createFile("a/notes.txt", "notes");
    tree.createFile("b/report.doc", "mine");
    TZavShellList& l = show(tree("b"));

    // Without files on the clipboard both entries are off.
    TZavBackgroundContextMenu* menu = l.BackgroundMenu();
    EXPECT_FALSE(menu->PasteAction()->isEnabled());
    EXPECT_FALSE(menu->PasteLinkAction()->isEnabled());

    // The menu is fetched again after the clipboard changes, so the enabled state of Paste is
    // taken from the new clipboard.
    putFilesOnClipboard({QUrl::fromLocalFile(notes).toString()});
    menu = l.BackgroundMenu();
    ASSERT_TRUE(menu->PasteAction()->isEnabled());
    menu->PasteAction()->trigger();
    EXPECT_EQ(contents(tree("b/notes.txt")), "notes");
    // Paste copied the file: the source is still there with its contents.
    EXPECT_EQ(contents(notes), "notes");

    putFilesOnClipboard({QUrl::fromLocalFile(report).toString()});
    menu = l.BackgroundMenu();
    ASSERT_TRUE(menu->PasteLinkAction()->isEnabled());
    // Each call links report.doc under the next free name, first "report (2).doc" and then "report
    // (3).doc". An empty result means no failures.
    EXPECT_TRUE(menu->PasteLinks().isEmpty());
    EXPECT_TRUE(menu->PasteLinks().isEmpty());
    EXPECT_EQ(contents(tree("b/report.doc")), "mine");
    EXPECT_FALSE(QFileInfo(tree("b/report.doc")).isSymLink());
    // Each link resolves to the source, so reading through it gives the source's bytes.
    for (const QString name : {"b/report (2).doc", "b/report (3).doc"}) {
        EXPECT_EQ(QFileInfo(tree(name)).symLinkTarget(), report) << name.toStdString();
        EXPECT_EQ(contents(tree(name)), "theirs");
    }
    // The links show up in the list with the folder's next update.
    ASSERT_TRUE(QTest::qWaitFor([&] { return captionSet().contains("report (3).doc"); }, kTimeoutMs));

    // What could not be linked is reported, each by its name.
    putFilesOnClipboard({QUrl::fromLocalFile(notes).toString(), "file://" + tree.path() + "/a/../a/notes.txt"});
    // The second URI names the same notes.txt through "a/../a". Exactly one failure is expected,
    // and it must name that URI as written, while the first URI is linked as "notes (2).txt".
    const QStringList failures = l.BackgroundMenu()->PasteLinks();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("a/../a/notes.txt")) << failures[0].toStdString();
    EXPECT_EQ(QFileInfo(tree("b/notes (2).txt")).symLinkTarget(), notes);
}

TEST_F(BackgroundContextMenuTest, ViewArrangeAndRefreshActOnTheList)
{
    // The two files differ in name and size, so the order shows which column and direction the
    // list is sorted by.
    tree.createFile("b.txt", "12345");
    tree.createFile("a.txt", "1");
    TZavShellList& l = show(tree.path());
    TZavBackgroundContextMenu* menu = l.BackgroundMenu();
    using V = TZavBackgroundContextMenu::ViewEntry;

    struct Case {
        V entry;
        framework::ViewStyle style;
        bool thumbnails;
    };
    // Each case gives a view entry, the view style expected after it, and the thumbnail flag.
    // veThumbnails and veIcons both give Icon and differ only in that flag.
    for (const Case& c : {Case{V::veDetails, framework::ViewStyle::Report, false},
                          Case{V::veThumbnails, framework::ViewStyle::Icon, true},
                          Case{V::veList, framework::ViewStyle::List, false},
                          Case{V::veIcons, framework::ViewStyle::Icon, false}}) {
        SCOPED_TRACE(int(c.entry));
        menu->ViewAction(c.entry)->trigger();
        EXPECT_EQ(l.ViewStyle(), c.style);
        EXPECT_EQ(l.Thumbnails(), c.thumbnails);
        // The menu is fetched again, so the check marks come from the style just set. Exactly one
        // of the four entries must be checked.
        menu = l.BackgroundMenu();
        for (V other : {V::veThumbnails, V::veIcons, V::veList, V::veDetails})
            EXPECT_EQ(menu->ViewAction(other)->isChecked(), other == c.entry) << int(other);
    }

    // One sort entry per column; a click sorts by it, a second reverses.
    l.SetViewStyle(framework::ViewStyle::Report);
    menu = l.BackgroundMenu();
    const QList<QAction*> sortEntries = menu->ArrangeMenu()->actions();
    ASSERT_EQ(sortEntries.size(), l.columnCount());
    // At least two columns are needed for the later step that sorts by the second one.
    ASSERT_GE(sortEntries.size(), 2);
    for (int n = 0; n < l.columnCount(); ++n) {
        EXPECT_EQ(sortEntries[n]->text(), l.column(n).caption);
        EXPECT_EQ(sortEntries[n]->objectName(), QString("_SortColumnPopupMenuItem%1").arg(n));
    }
    // The entry checked at first is the one for the list's current sort column.
    EXPECT_TRUE(sortEntries[l.SortColumn()]->isChecked());
    EXPECT_EQ(captions(), (QStringList{"a.txt", "b.txt"}));
    // The list was sorted by column 0, ascending by name, so choosing column 0 again reverses it
    // to b, a.
    sortEntries[0]->trigger();
    EXPECT_EQ(captions(), (QStringList{"b.txt", "a.txt"})) << "the same column again reverses";
    menu = l.BackgroundMenu();
    // Taken from a freshly fetched menu; index 1 is the second column.
    QAction* second = menu->ArrangeMenu()->actions()[1];
    second->trigger();
    EXPECT_EQ(l.SortColumn(), 1);
    EXPECT_TRUE(l.BackgroundMenu()->ArrangeMenu()->actions()[1]->isChecked());

    // Refresh re-reads the folder at once.
    l.SetAutomaticRefresh(false);
    tree.createFile("c.txt");
    l.BackgroundMenu()->RefreshAction()->trigger();
    EXPECT_TRUE(captionSet().contains("c.txt"));

    // Outside the file system there is nowhere to make anything new.
    EXPECT_TRUE(l.BackgroundMenu()->NewMenu()->menuAction()->isVisible());
    // SF_DRIVES is not a file-system folder, so the New submenu's action is hidden there.
    l.SetSpecialFolder(SF_DRIVES);
    EXPECT_FALSE(l.BackgroundMenu()->NewMenu()->menuAction()->isVisible());
}

TEST_F(BackgroundContextMenuTest, RightClickBesideTheItemsPopsUpTheBuiltInMenu)
{
    tree.createFile("a.txt");
    TZavShellList& l = show(tree.path());
    l.SetViewStyle(framework::ViewStyle::Report);
    TZavBackgroundContextMenu* menu = l.BackgroundMenu();
    // shown counts how often the built-in menu opens. A zero-delay timer closes each popup so the
    // test is not held in the menu's event loop.
    int shown = 0;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        ++shown;
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    QWidget* viewport = l.currentView()->viewport();
    // A point 5 pixels in from the viewport's bottom-right corner. With one item in report view,
    // that point is beside the items.
    const QPoint empty(viewport->width() - 5, viewport->height() - 5);
    // The event carries both the local and the global position and goes straight to the viewport,
    // as a right click there would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, empty, viewport->mapToGlobal(empty));
    QCoreApplication::sendEvent(viewport, &event);
    EXPECT_EQ(shown, 1);
    // The menu key with nothing selected asks for the same menu.
    l.clearSelection();
    // With nothing selected, the menu key opens the background menu too, bringing the count to 2.
    QTest::keyClick(l.currentView(), Qt::Key_Menu);
    EXPECT_EQ(shown, 2);

    // The application's own background menu takes its place.
    QMenu own;
    int ownShown = 0;
    QObject::connect(&own, &QMenu::aboutToShow, &own, [&] {
        ++ownShown;
        QTimer::singleShot(0, &own, &QMenu::close);
    });
    // Once BackgroundPopupMenu is set, the same click opens that menu, and the built-in count
    // stays at 2.
    l.BackgroundPopupMenu = &own;
    QContextMenuEvent again(QContextMenuEvent::Mouse, empty, viewport->mapToGlobal(empty));
    QCoreApplication::sendEvent(viewport, &again);
    EXPECT_EQ(ownShown, 1);
    EXPECT_EQ(shown, 2);
}
