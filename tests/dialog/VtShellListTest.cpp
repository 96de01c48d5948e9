/*
 * Tests the shell folder list, TVtShellList, through gtest fixtures. Each test builds files under
 * the fixture's tree, points a list at a folder and checks what it shows: captions, filters,
 * columns, sort order, refresh, keys, context menus, icons, background reading and unreadable
 * folders. ListTest gives every test a fresh 600x400 list and a few helpers that read captions row
 * by row or feed keys straight to the list. Tests that need icon workers create the pool
 * themselves, often paused so the listing's first picture can be seen, and destroy it only after
 * the list is gone. Slow volumes are simulated through the VANTREL_SLOW_VOLUMES environment
 * variable, which those tests unset at the end.
 */
#include "dialog/list/VtShellList.h"
#include "dialog/common/VtShellVerbs.h"
#include "framework/ErrorBox.h"
#include "platform/changes/ChangeService.h"
#include "platform/uiobjects/VerbContextMenu.h"
#include "shell/SystemImageList.h"
#include "work/pool/WorkerPool.h"
#include "DialogFixture.h"
#include "../platform/FileOperationTestSupport.h"
#include "controls/views/ListingBanner.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

using namespace dialog;

namespace {

// Fixture owning one list per test; the list is made after the base fixture is ready and destroyed
// before it is torn down.
class ListTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        list = std::make_unique<TVtShellList>();
        list->resize(600, 400);
    }
    void TearDown() override
    {
        // Resetting first reverses the order of SetUp, so the list is gone before the base
        // fixture's teardown runs.
        list.reset();
        DialogTest::TearDown();
    }
    // Local folders are listed before SetPath returns, which is why most tests read captions right
    // after this call; slow volumes are the exception and are waited for.
    void showFolder(const QString& path) { list->Folder().SetPath(path); }
    QStringList captions() const
    {
        QStringList result;
        for (int row = 0; row < list->count(); ++row)
            result << list->item(row)->caption();
        return result;
    }
    // A set ignores order and collapses equal captions, so tests that care about duplicates also
    // compare count().
    QSet<QString> captionSet() const
    {
        const QStringList all = captions();
        return QSet<QString>(all.begin(), all.end());
    }
    // The comparison is exact and case-sensitive, so "stays" and "Stays" are different items; the
    // first match wins and null means no row has the caption.
    framework::ListItem* itemNamed(const QString& caption) const
    {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->caption() == caption)
                return list->item(row);
        return nullptr;
    }
    // The event goes straight to HandleKey, skipping focus and Qt's event dispatch, so key tests
    // work on a list that was never shown.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        list->HandleKey(event);
    }

    std::unique_ptr<TVtShellList> list;
};

}  // namespace

TEST_F(ListTest, OptionDefaults)
{
    // Both the raw value and the named flags are checked, so a change to either the defaults or a
    // flag's value fails here.
    EXPECT_EQ(list->Options(), 0x3E9B);
    EXPECT_EQ(list->Options(),
              sloAutoFill | sloNonFilesystemAncestors | sloDefaultKeyHandling | sloContextMenus | sloDynamicRefresh
                  | sloOleDrag | sloOleDrop | sloFolderContextMenu | sloShowHidden | sloFilesCanBeFolders);
    EXPECT_EQ(list->SortColumn(), 1);
    EXPECT_EQ(list->HeaderSortDisplayMode(), hsdmRightOfText);
}

TEST_F(ListTest, FileFilterTestsEveryNameAgainstEveryMask)
{
    // ".hidden.txt" is listed because sloShowHidden is among the defaults.
    for (const char* name : {"a.txt", "A.TXT", "b.doc", "c.png", ".hidden.txt"})
        tree.createFile(QString::fromLatin1(name));
    tree.createDir(QStringLiteral("sub.png.d"));
    showFolder(tree.path());
    const QSet<QString> all{"a.txt", "A.TXT", "b.doc", "c.png", ".hidden.txt", "sub.png.d"};
    ASSERT_EQ(captionSet(), all);
    // The folder "sub.png.d" appears in every case, even under "a.txt", so masks decide only which
    // files are listed.
    const struct {
        const char* filter;
        QSet<QString> shown;
    } cases[] = {
        {"*.*", all},
        {"*", all},
        {"*.txt;*.doc", {"a.txt", "A.TXT", "b.doc", ".hidden.txt", "sub.png.d"}},
        // A mask no name can match (a '/' in it) leaves the later masks working.
        {"*.doc;bad/mask;<>|;*.png", {"b.doc", "c.png", "sub.png.d"}},
        // Masks match case-insensitively; names differing in case stay two items.
        {"a.txt", {"a.txt", "A.TXT", "sub.png.d"}},
        {"", all},
    };
    // Filters are applied one after another on the same list; the last case, an empty filter,
    // brings back every entry.
    for (const auto& c : cases) {
        list->SetFileFilter(QString::fromLatin1(c.filter));
        EXPECT_EQ(captionSet(), c.shown) << c.filter;
        EXPECT_EQ(list->count(), c.shown.size()) << c.filter;
    }
}

TEST_F(ListTest, OptionsDecideWhatIsListed)
{
    tree.createFile(QStringLiteral(".secret"));
    tree.createFile(QStringLiteral("plain"));
    tree.createDir(QStringLiteral("folder"));
    showFolder(tree.path());
    EXPECT_EQ(captionSet(), (QSet<QString>{".secret", "plain", "folder"}));
    // With hidden entries shown they are drawn cut, that is dimmed.
    EXPECT_TRUE(itemNamed(QStringLiteral(".secret"))->isCut());
    list->SetOptions(list->Options() & ~sloShowHidden);
    EXPECT_EQ(captionSet(), (QSet<QString>{"plain", "folder"}));

    int offered = 0;
    // Setting allow to false rejects every entry, so the list ends up empty.
    list->OnAddItem = [&](QObject*, const ShellFolderPtr&, PCItemIDList, PCItemIDList, std::uint32_t, bool& allow) {
        ++offered;
        allow = false;
    };
    list->FillList();
    // Only the two visible entries reach the handler: entries dropped by the options are never
    // offered.
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(list->count(), 0);
}

TEST_F(ListTest, ColumnsComeFromTheFolderAndKeepTheirWidths)
{
    tree.createFile(QStringLiteral("one/x.txt"), "hello");
    tree.createDir(QStringLiteral("two"));
    showFolder(tree(QStringLiteral("one")));
    ASSERT_TRUE(list->Details());
    ASSERT_GE(list->columnCount(), 4);
    for (int i = 0; i < list->columnCount(); ++i) {
        platform::ShellDetails header;
        // A null id asks for the column's header; a return of 0 means the folder answered.
        ASSERT_EQ(list->Details()->GetDetailsOf(nullptr, i, header), 0);
        EXPECT_EQ(list->column(i).caption, header.text.text);
    }
    list->setColumnWidth(0, 333);
    showFolder(tree(QStringLiteral("two")));
    // The width set by hand survives the move to another folder.
    EXPECT_EQ(list->column(0).width, 333);
    // Cells are made for drawn items only: none before the list is drawn.
    showFolder(tree(QStringLiteral("one")));
    auto* item = static_cast<TVtShellListItem*>(list->item(0));
    EXPECT_FALSE(item->DetailsGiven());
    list->show();
    // Cells are filled only once the item is drawn, so the test waits for the shown list to ask.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(item->DetailsGiven()); }, kTimeoutMs));
    platform::ShellDetails sizeCell;
    ASSERT_EQ(list->Details()->GetDetailsOf(item->ShellData()->RelIdList(), 1, sizeCell), 0);
    // subItems is offset by one from the folder's columns: column 0 is the caption, so detail
    // column 1 lands in subItems(0).
    EXPECT_EQ(item->subItems().value(0), sizeCell.text.text);
}

TEST_F(ListTest, SortingFollowsTheHeader)
{
    for (const char* name : {"b", "c", "a"})
        tree.createFile(QString::fromLatin1(name));
    tree.createDir(QStringLiteral("z folder"));
    showFolder(tree.path());
    // Under the default sort column 1, folders come first, then files by name.
    EXPECT_EQ(captions(), (QStringList{"z folder", "a", "b", "c"}));
    // Clicking the name header switches the internal SortColumn to -1 and sorts descending, which
    // puts the folder last.
    emit list->columnClicked(0);
    EXPECT_EQ(list->SortColumn(), -1);
    EXPECT_EQ(captions(), (QStringList{"c", "b", "a", "z folder"}));
    EXPECT_EQ(list->sortColumn(), 0);
    EXPECT_TRUE(list->sortDescending());
    emit list->columnClicked(0);
    EXPECT_EQ(captions(), (QStringList{"z folder", "a", "b", "c"}));
    EXPECT_FALSE(list->sortDescending());
    // The header shows column 2 while the list's own SortColumn becomes 3: the two are kept apart,
    // as this case and the name column show.
    emit list->columnClicked(2);
    EXPECT_EQ(list->SortColumn(), 3);
    EXPECT_EQ(list->sortColumn(), 2);
    // With hsdmNone the header shows no sort column.
    list->SetHeaderSortDisplayMode(hsdmNone);
    EXPECT_EQ(list->sortColumn(), -1);

    // The name order is the folder's own comparison, whatever the list
    // sorts by internally.
    for (const char* name : {"file10", "File2", "file2", "B", "a b", "a-b", "ab", "9", "10", "Z dir/x"})
        tree.createFile(QString::fromLatin1(name));
    // Back to sort column 1, then the rows are compared against the folder's own compareIds with
    // column 0; stable_sort keeps the list's order for ties.
    list->SetSortColumn(1);
    list->RefreshList();
    std::vector<PCItemIDList> lists;
    for (int row = 0; row < list->count(); ++row)
        lists.push_back(list->ItemData(row)->RelIdList());
    std::vector<PCItemIDList> oracle = lists;
    const ShellFolderPtr folder = list->ShellFolder();
    std::stable_sort(oracle.begin(), oracle.end(),
                     [&](PCItemIDList a, PCItemIDList b) { return folder->compareIds(0, a, b) < 0; });
    EXPECT_EQ(lists, oracle) << captions().join(QLatin1Char('|')).toStdString();
}

// A refresh reuses the item objects of entries that are still there, so pointers and selection
// survive.
TEST_F(ListTest, RefreshKeepsItemsThatStayed)
{
    tree.createFile(QStringLiteral("stays"));
    tree.createFile(QStringLiteral("goes"));
    showFolder(tree.path());
    framework::ListItem* stays = itemNamed(QStringLiteral("stays"));
    stays->setSelected(true);
    QFile::remove(tree(QStringLiteral("goes")));
    tree.createFile(QStringLiteral("comes"));
    // Differs only in case, so it becomes a new item while "stays" keeps its own.
    tree.createFile(QStringLiteral("Stays"));  // another file, only the case differs
    list->RefreshList();
    EXPECT_EQ(captionSet(), (QSet<QString>{"stays", "Stays", "comes"}));
    EXPECT_EQ(itemNamed(QStringLiteral("stays")), stays);
    EXPECT_TRUE(stays->isSelected());
}

// A file or folder read again with other sizes and dates is the same
// object: a refresh keeps its item and selection, locally and on a share.
TEST_F(ListTest, ARefreshKeepsItemsWhoseSizeOrDateMoved)
{
    // The first pass reads synchronously, the second in the background; each pass uses its own
    // subfolder so the first leaves nothing in the second.
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow volume" : "local volume");
        const QString name = slow ? QStringLiteral("slow") : QStringLiteral("local");
        tree.createFile(name + QStringLiteral("/grows"), "a");
        tree.createDir(name + QStringLiteral("/fills"));
        tree.createFile(name + QStringLiteral("/goes"));
        if (slow)
            qputenv("VANTREL_SLOW_VOLUMES", tree(name).toUtf8());
        showFolder(tree(name));
        // Waiting covers the background read of the slow pass; for the local pass the count is
        // already 3.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 3; }, kTimeoutMs));
        framework::ListItem* grows = itemNamed(QStringLiteral("grows"));
        framework::ListItem* fills = itemNamed(QStringLiteral("fills"));
        grows->setSelected(true);
        fills->setSelected(true);

        // "grows" changes size and "fills" gets a new file and an old date below, yet both must
        // keep their item and selection.
        tree.createFile(name + QStringLiteral("/grows"), "abc");
        tree.createFile(name + QStringLiteral("/fills/inside"));
        const struct timespec past[2] = {{1000000, 0}, {1000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(tree(name + QStringLiteral("/fills"))).constData(), past, 0),
                  0);
        QFile::remove(tree(name + QStringLiteral("/goes")));
        list->RefreshList();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 2; }, kTimeoutMs));
        EXPECT_EQ(itemNamed(QStringLiteral("grows")), grows);
        EXPECT_EQ(itemNamed(QStringLiteral("fills")), fills);
        EXPECT_TRUE(grows->isSelected());
        EXPECT_TRUE(fills->isSelected());
        // Cleared every pass; on the local pass it was never set.
        qunsetenv("VANTREL_SLOW_VOLUMES");
    }
}

TEST_F(ListTest, OpeningFoldersLinksAndFiles)
{
    tree.createFile(QStringLiteral("docs/inner.txt"));
    tree.createFile(QStringLiteral("file.txt"));
    ASSERT_TRUE(QFile::link(tree(QStringLiteral("docs")), tree(QStringLiteral("to docs"))));
    showFolder(tree.path());
    int opened = 0;
    // The handler is called for files; setting handled keeps the list where it is.
    list->OnDblClickOpen = [&](TVtCustomShellList*, bool& handled) {
        ++opened;
        handled = true;
    };
    list->OpenItem(itemNamed(QStringLiteral("file.txt")));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(list->FolderPath(), tree.path());

    // A link to a folder is entered like the folder itself, without calling the open handler.
    list->OpenItem(itemNamed(QStringLiteral("to docs")));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(captions(), QStringList{"inner.txt"});
    press(Qt::Key_Backspace);
    EXPECT_EQ(list->FolderPath(), tree.path());
    list->OpenItem(itemNamed(QStringLiteral("docs")));
    EXPECT_EQ(list->FolderPath(), tree(QStringLiteral("docs")));

    // With sloDontChangeFolder the list stays put when Backspace asks for the parent.
    list->SetOptions(list->Options() | sloDontChangeFolder);
    press(Qt::Key_Backspace);
    EXPECT_EQ(list->FolderPath(), tree(QStringLiteral("docs")));
}

TEST_F(ListTest, RenameAndNewFolder)
{
    tree.createFile(QStringLiteral("old.txt"));
    showFolder(tree.path());
    framework::ListItem* item = itemNamed(QStringLiteral("old.txt"));
    ASSERT_TRUE(item);
    list->show();
    ASSERT_TRUE(list->editCaption(item));
    auto* editor = list->currentView()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    // The spaces around the new name are trimmed before renaming.
    editor->setText(QStringLiteral("  new.txt  "));
    QTest::keyClick(editor, Qt::Key_Return);
    // Return ends the edit asynchronously, so the test waits until editing stops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!list->isEditing()); }, kTimeoutMs));
    EXPECT_EQ(item->caption(), QStringLiteral("new.txt"));
    EXPECT_TRUE(QFile::exists(tree(QStringLiteral("new.txt"))));
    EXPECT_FALSE(QFile::exists(tree(QStringLiteral("old.txt"))));
    // The item's shell data follows the rename to the new path, not only the caption.
    EXPECT_EQ(static_cast<TVtShellListItem*>(item)->ShellData()->Path(), tree(QStringLiteral("new.txt")));

    ASSERT_TRUE(list->NewFolder(false));
    // The second new folder is named with a " (2)" suffix because "New Folder" is taken.
    ASSERT_TRUE(list->NewFolder(false));
    EXPECT_TRUE(QDir(tree(QStringLiteral("New Folder"))).exists());
    EXPECT_TRUE(QDir(tree(QStringLiteral("New Folder (2)"))).exists());
    EXPECT_TRUE(itemNamed(QStringLiteral("New Folder (2)")));
}

TEST_F(ListTest, NewFolderFailureIsReported)
{
    QString shown;
    // Errors go to this capture instead of a box; setErrorPresenter returns the old presenter,
    // restored below.
    const auto previous = framework::setErrorPresenter([&](const QString& text) { shown = text; });
    // The folder vanishes behind the list's back.
    const QString path = tree.createDir(QStringLiteral("gone"));
    showFolder(path);
    QDir(path).removeRecursively();
    EXPECT_FALSE(list->NewFolder(false));
    // Restored before the checks that follow, and the check above is an EXPECT, so the capture
    // never outlives the test.
    framework::setErrorPresenter(previous);
    // The message starts with a fixed sentence and a blank line; the reason after it is not
    // checked.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Unable to create the folder 'New Folder'\n\n"))) << shown.toStdString();
}

TEST_F(ListTest, KeysRunTheirCommands)
{
    tree.createFile(QStringLiteral("a"));
    tree.createFile(QStringLiteral("b"));
    showFolder(tree.path());
    // Ctrl+A selects every item.
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->selectedCount(), 2);
    tree.createFile(QStringLiteral("c"));
    // F5 reads the folder again and picks up "c".
    press(Qt::Key_F5);
    EXPECT_EQ(list->count(), 3);
    list->clearSelection();
    itemNamed(QStringLiteral("c"))->setSelected(true);
    // Shift+Del is delete as well (our delete moves to the trash).
    press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_FALSE(QFile::exists(tree(QStringLiteral("c"))));
    EXPECT_EQ(captionSet(), (QSet<QString>{"a", "b"}));
}

// F5 reads the folder anew, also while another view on it holds a reading
// that a change (one its watch has not reported yet) makes out of date.
TEST_F(ListTest, F5ReadsAnewWhileAnotherViewSharesTheReading)
{
    tree.createFile(QStringLiteral("a"));
    showFolder(tree.path());
    // A second list on the same folder, read before "b" exists.
    TVtShellList other;
    other.Folder().SetPath(tree.path());
    ASSERT_EQ(other.count(), 1);
    tree.createFile(QStringLiteral("b"));
    // F5 must read the folder itself rather than reuse the reading the other list already holds.
    press(Qt::Key_F5);
    EXPECT_EQ(captionSet(), (QSet<QString>{"a", "b"}));
}

TEST_F(ListTest, ChangesRefreshAfterAPauseAndWaitForEdits)
{
    showFolder(tree.path());
    // A nonzero watch id shows the folder is being watched while sloDynamicRefresh is set.
    ASSERT_NE(list->WatchId(), 0u);
    tree.createFile(QStringLiteral("from outside"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(list->RefreshTimerActive()); }, kTimeoutMs));
    // A reported change starts a timer of kRefreshDelayMs instead of refreshing at once.
    EXPECT_EQ(list->RefreshTimerInterval(), TVtCustomShellList::kRefreshDelayMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(itemNamed(QStringLiteral("from outside"))); }, kTimeoutMs));

    // A context menu holds the refresh until it closes.
    const auto previous = SetMenuChooser([&](QMenu&, const QPoint&) {
        tree.createFile(QStringLiteral("during menu"));
        list->RefreshList();
        EXPECT_TRUE(list->RefreshPending());
        EXPECT_FALSE(itemNamed(QStringLiteral("during menu")));
        return 0;
    });
    itemNamed(QStringLiteral("from outside"))->setSelected(true);
    list->ShowContextMenuAt(QPoint(10, 10));
    SetMenuChooser(previous);
    // Once the menu closes, the held refresh runs and the new file shows up.
    EXPECT_FALSE(list->RefreshPending());
    EXPECT_TRUE(itemNamed(QStringLiteral("during menu")));

    list->SetOptions(list->Options() & ~sloDynamicRefresh);
    // Clearing sloDynamicRefresh drops the watch, leaving id 0.
    EXPECT_EQ(list->WatchId(), 0u);
}

TEST_F(ListTest, AChangeReportOfAFolderLeftBehindRefreshesNothing)
{
    const QString first = tree.createDir(QStringLiteral("first"));
    const QString second = tree.createDir(QStringLiteral("second"));
    showFolder(first);
    ASSERT_NE(list->WatchId(), 0u);
    // Registered after the list: the same report reaches it right after the
    // list, and the list goes on to the second folder there.
    bool moved = false;
    QObject context;
    // Registered after the list for the same folder and CREATE, so this callback runs right after
    // the list's own delivery.
    const unsigned id = platform::ChangeService::instance().registerWatch(
        &context, first, false, platform::shcne::CREATE, [&](const platform::ChangeReportPtr&) {
            // std::exchange makes only the first report move the list.
            if (!std::exchange(moved, true))
                showFolder(second);
        });
    tree.createFile(QStringLiteral("first/new"));
    // Both deliveries are queued before the window's thread takes either.
    QThread::msleep(300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return moved; }, kTimeoutMs));
    // Flushing posted events delivers any report still queued before the checks.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    platform::ChangeService::instance().deregister(id);
    EXPECT_EQ(QDir::cleanPath(list->Folder().Path()), second);
    // A report for the folder left behind must not start a refresh of the new one.
    EXPECT_FALSE(list->RefreshTimerActive()) << "the first folder's report would refresh the second";
}

TEST_F(ListTest, ContextMenuRunsTheChosenVerb)
{
    tree.createFile(QStringLiteral("doomed"));
    showFolder(tree.path());
    itemNamed(QStringLiteral("doomed"))->setSelected(true);
    QString helpText;
    // The Delete verb's help text, fetched directly, is the hint the menu must report.
    ItemsContextMenu(list->ShellFolder(), {list->SelectedData()->RelIdList()}, nullptr)
        ->getCommandString(platform::verboffset::Delete, platform::GCS_HELPTEXTW, helpText);
    ASSERT_FALSE(helpText.isEmpty());
    QStringList hints;
    list->OnPopupHint = [&](QObject* sender, const QString& hint) {
        EXPECT_EQ(sender, list.get());
        hints << hint;
    };
    QStringList offered;
    const auto previous = SetMenuChooser([&](QMenu& menu, const QPoint&) {
        int chosen = 0;
        for (QAction* action : menu.actions()) {
            offered << action->text();
            // The first Trash entry is hovered, which should report its help text, and its data is
            // returned as the command to run.
            if (action->text().contains(QStringLiteral("Trash"), Qt::CaseInsensitive) && !chosen) {
                action->hover();
                chosen = action->data().toInt();
            }
        }
        return chosen;
    });
    list->ShowContextMenuAt(QPoint(5, 5));
    SetMenuChooser(previous);
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_FALSE(QFile::exists(tree(QStringLiteral("doomed"))));
    // The entry's help text while the mouse is on it, none once the menu closed.
    EXPECT_EQ(hints, (QStringList{helpText, QString()}));
}

namespace {

// Counts what the workers deliver.
class CountingList : public TVtShellList {
public:
    // Counts each delivery and then forwards it, so the list behaves as usual.
    void IconReady(int imageIndex, int kind, const void* tag) override
    {
        ++delivered;
        TVtShellList::IconReady(imageIndex, kind, tag);
    }
    int delivered = 0;
};

}  // namespace

TEST_F(ListTest, IconsComeFromWorkersForDrawnItemsOnly)
{
    // 400 files named f000.txt to f399.txt, more than fit in the 600x400 window.
    for (int i = 0; i < 400; ++i)
        tree.createFile(QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0')));
    work::CreateWorkerPool();
    // Paused, so the first picture any item gets comes from the listing, not from a worker.
    work::WorkerPool()->SetPaused(true);
    auto counting = std::make_unique<CountingList>();
    counting->resize(600, 400);
    counting->Folder().SetPath(tree.path());
    counting->show();
    framework::ListItem* first = counting->item(0);
    // The listing's icon at once, before any worker ran.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->imageIndex() >= 0; }, kTimeoutMs));
    EXPECT_EQ(counting->delivered, 0);
    // That first picture is the system image list's icon for the "txt" extension.
    EXPECT_EQ(first->imageIndex(), shell::TZavSystemImageList::IconIndexOfExtension(QStringLiteral("txt"), false, false));
    work::WorkerPool()->SetPaused(false);
    auto requestedNow = [&] {
        int n = 0;
        for (int row = 0; row < counting->count(); ++row)
            n += counting->item(row)->imageRequested();
        return n;
    };
    // Every drawn item gets one delivery, and only drawn items are asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counting->delivered > 0 && counting->delivered == requestedNow(); },
                                kTimeoutMs));
    // Fewer than half the items asked, so only drawn items request icons.
    EXPECT_LT(requestedNow(), 200) << "only a screenful is drawn";
    // The list goes before the pool.
    counting.reset();
    work::DestroyWorkerPool();
}

TEST_F(ListTest, AFolderOnASlowVolumeIsReadInTheBackground)
{
    tree.createFile(QStringLiteral("plan.pdf"), QByteArray(2048, 'p'));
    tree.createFile(QStringLiteral(".secret"));
    tree.createDir(QStringLiteral("folder"));
    qputenv("VANTREL_SLOW_VOLUMES", tree.path().toUtf8());
    int fills = 0;
    list->OnFillComplete = [&](QObject*) { ++fills; };
    showFolder(tree.path());
    // On a slow volume SetPath returns at once with the reading still under way.
    EXPECT_TRUE(list->IsLoading());
    EXPECT_EQ(list->count(), 0) << "nothing is read on this thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->IsLoading(); }, 5000));
    EXPECT_EQ(captionSet(), (QSet<QString>{".secret", "plan.pdf", "folder"}));
    // Counts() gives the same item count as a local folder would.
    EXPECT_EQ(list->Counts().Items, 3) << "the status line counts as for a local folder";
    // The fill-complete handler runs at least twice during one background read.
    EXPECT_GE(fills, 2);

    // A refresh reads again in the background and merges.
    tree.createFile(QStringLiteral("new.txt"));
    list->RefreshList();
    // The refresh also reads in the background, so the old three items stay until the new reading
    // is merged.
    EXPECT_EQ(list->count(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->count() == 4; }, 5000));
    EXPECT_NE(itemNamed(QStringLiteral("new.txt")), nullptr);
    qunsetenv("VANTREL_SLOW_VOLUMES");
}

TEST_F(ListTest, OpenInTheContextMenuEntersAFolder)
{
    tree.createFile(QStringLiteral("inside/note.txt"));
    showFolder(tree.path());
    itemNamed(QStringLiteral("inside"))->setSelected(true);
    // Picks the action whose text is exactly "Open"; 0 runs nothing if none is found.
    const auto previous = SetMenuChooser([](QMenu& menu, const QPoint&) {
        for (QAction* action : menu.actions())
            if (action->text() == QLatin1String("Open"))
                return action->data().toInt();
        return 0;
    });
    list->ShowContextMenuAt(QPoint(5, 5));
    SetMenuChooser(previous);
    EXPECT_EQ(list->FolderPath(), tree(QStringLiteral("inside")));
    EXPECT_EQ(captions(), QStringList{"note.txt"});
}

// Each picture the list gives an item is reported, the listing's at once
// and the object's own from the worker, and the handler's index stands.
TEST_F(ListTest, GetImageIndexFollowsEachPictureTheListGives)
{
    tree.createFile(QStringLiteral("a.txt"));
    work::CreateWorkerPool();
    // Paused so the listing's picture can be seen before the worker's.
    work::WorkerPool()->SetPaused(true);
    const int extensionIcon = shell::TZavSystemImageList::IconIndexOfExtension(QStringLiteral("txt"), false, false);
    const int folderIcon = shell::TZavSystemImageList::FolderIconIndex();
    // The replacement must differ from the listing's icon, or the handler's effect could not be
    // seen.
    ASSERT_NE(extensionIcon, folderIcon);
    std::vector<int> given;  // the index the list had just set
    list->OnGetImageIndex = [&](TVtCustomShellList* sender, framework::ListItem* item) {
        EXPECT_EQ(sender, list.get());
        given.push_back(item->imageIndex());
        // The handler overrides whatever the list just set.
        item->setImageIndex(folderIcon);
    };
    showFolder(tree.path());
    list->show();
    framework::ListItem* item = itemNamed(QStringLiteral("a.txt"));
    ASSERT_TRUE(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !given.empty(); }, kTimeoutMs));
    EXPECT_EQ(given.front(), extensionIcon);
    EXPECT_EQ(item->imageIndex(), folderIcon);
    // Resuming the pool lets the worker deliver the item's own icon, which is reported a second
    // time.
    work::WorkerPool()->SetPaused(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return given.size() == 2; }, kTimeoutMs)) << "the worker's icon is reported too";
    // After the worker's icon the handler's choice still stands.
    EXPECT_EQ(item->imageIndex(), folderIcon);
    list.reset();
    work::DestroyWorkerPool();
}

// The handler sees the item and the menu about to show and may move the
// point or show another menu, or none off the items.
TEST_F(ListTest, ItemContextMenuMayMoveOrReplaceTheMenu)
{
    tree.createFile(QStringLiteral("a.txt"));
    showFolder(tree.path());
    list->show();
    QMenu background;
    background.addAction(QStringLiteral("Background entry"));
    // The menu for empty space, offered to the handler when no item is under the point.
    list->SetPopupMenu(&background);
    QMenu own;
    own.addAction(QStringLiteral("Own entry"));
    int shellMenus = 0;
    // Counts how often the shell's menu for items is run.
    const auto previous = SetMenuChooser([&](QMenu&, const QPoint&) {
        ++shellMenus;
        return 0;
    });
    struct Seen {
        framework::ListItem* item;
        QPoint pos;
        QMenu* menu;
    };
    std::vector<Seen> seen;
    QMenu* replacement = nullptr;
    list->OnItemContextMenu = [&](TVtCustomShellList* sender, framework::ListItem* item, QPoint& pos, QMenu*& menu) {
        EXPECT_EQ(sender, list.get());
        seen.push_back({item, pos, menu});
        // The handler moves the point by (30, 40) and puts its own menu in place.
        pos += QPoint(30, 40);
        menu = replacement;
    };

    // On an item: the shell's menu unless the handler names one.
    framework::ListItem* item = itemNamed(QStringLiteral("a.txt"));
    list->makeCurrent(item);
    list->ShowContextMenuAt(QPoint(10, 10));
    // With no replacement, the shell's menu runs.
    EXPECT_EQ(shellMenus, 1);
    replacement = &own;
    list->ShowContextMenuAt(QPoint(10, 10));
    // With a replacement, the shell's menu is skipped and the handler's menu is shown instead.
    EXPECT_EQ(shellMenus, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return own.isVisible(); }, kTimeoutMs));
    // Shown at the handler's point, (10, 10) moved by (30, 40).
    EXPECT_EQ(own.pos(), QPoint(40, 50));
    own.close();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].item, item);
    EXPECT_EQ(seen[0].pos, QPoint(10, 10));
    EXPECT_EQ(seen[0].menu, nullptr);

    // On empty space the application's menu comes in; taking it shows none.
    list->clearSelection();
    replacement = nullptr;
    // No item is current, so the handler sees a null item and the background menu, and taking it
    // away shows nothing.
    list->ShowContextMenuAt(QPoint(10, 10));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].item, nullptr);
    EXPECT_EQ(seen[2].menu, &background);
    QCoreApplication::processEvents();
    EXPECT_FALSE(background.isVisible());
    SetMenuChooser(previous);
}

// The dialog's list does not pass an unreadable folder off as empty either.
TEST_F(ListTest, AnUnreadableFolderSaysWhyInsteadOfLookingEmpty)
{
    fotest::UserTree user;
    ASSERT_TRUE(user.isValid());
    const QString locked = user("locked");
    // Made by root with mode 0700, so a normal user cannot read it.
    ASSERT_EQ(::mkdir(QFile::encodeName(locked).constData(), 0700), 0);  // root's: closed to the normal user
    QFile(locked + "/inside.txt").open(QIODevice::WriteOnly);
    // When not running as root, mode 0 shuts the folder to the owner as well.
    if (!fotest::runningAsRoot()) {
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    }
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    // Reads the listing banner's text, or an empty string when there is none.
    auto bannerText = [&] {
        // The banner has no meta-object of its own: found by its type.
        for (QObject* child : list->children())
            if (auto* banner = dynamic_cast<controls::ListingBanner*>(child))
                return banner->Text();
        return QString();
    };
    {
        // Within this scope the process acts as a normal user, so reading the locked folder fails.
        const fotest::AsNormalUser normal;
        ASSERT_TRUE(fotest::AsNormalUser::inEffect());
        showFolder(locked);
        EXPECT_EQ(list->count(), 0);
        // The banner names the folder and the system's reason instead of showing an empty list.
        EXPECT_EQ(bannerText(), QStringLiteral("\"locked\" cannot be read: Permission denied"));
        // A readable folder clears the banner and lists its one entry.
        showFolder(user.path());
        EXPECT_EQ(bannerText(), QString());
        EXPECT_EQ(list->count(), 1);
    }
    ::chmod(QFile::encodeName(locked).constData(), 0700);
}
