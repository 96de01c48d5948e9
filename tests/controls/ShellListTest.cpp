// The shell list: filling, show options, the parent-folder item, selection
// kept by names, merging outside changes through the change timer, and
// leaving a folder that vanished.
#include "ChangeMarker.h"
#include "CheckWork.h"
#include "ShellListFixture.h"
#include "../platform/FileOperationTestSupport.h"

#include "controls/selection/SelectionList.h"
#include "controls/hub/ShellLink.h"
#include "platform/changes/ChangeService.h"
#include "platform/posix/FileNameCodec.h"
#include "PostedDelivery.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace controls;
using namespace shell;

using controls::TZavShellList;

namespace {

// A stand-in for the panel's tree: it allows going up everywhere below
// its root folder, as a linked tree does.
class RootedProbe : public QObject, public IZavShellControl {
public:
    RootedProbe(TZavShellLink& hub, QString root) : m_root(std::move(root)), m_slot(this)
    {
        m_slot.Set(&hub);
    }
    void SetShellLink(TZavShellLink* link) override { m_slot.Set(link); }
    TZavShellLink* ShellLink() const override { return m_slot.Get(); }
    void FolderChanged(PCItemIDList folder) override
    {
        ShellLink()->SetParentFolderAllowed(PathFromIDList(folder) != m_root);
    }
    void SelectionChanged(PCItemIDList, PCItemIDList) override {}
    void SelectAllItems() override {}
    void FullRefresh() override {}
    void IncrementalRefresh() override {}
    bool GoUp() override { return false; }

private:
    QString m_root;
    TZavShellLinkSlot m_slot;
};

QString withSlash(const QString& path) { return path.endsWith('/') ? path : path + '/'; }

}  // namespace

TEST_F(ShellListTest, FillsWithNamesAndFoldersAsTheShowOptionsSay)
{
    for (const char* name : {"b.txt", "a10.txt", "a9.txt", ".hidden.txt", "noext", "what?.txt"})
        tree.createFile(name);
    tree.createDir("Sub");
    TZavShellList& l = show(tree.path());

    // Folders first, then natural order; '?' is part of the name.
    EXPECT_EQ(captions(), (QStringList{"Sub", "a9.txt", "a10.txt", "b.txt", "noext", "what?.txt"}));
    EXPECT_TRUE(itemNamed("Sub")->IsFolder());
    EXPECT_FALSE(itemNamed("b.txt")->IsFolder());
    EXPECT_EQ(itemNamed("what?.txt")->ItemPath(), tree("what?.txt"));

    const struct {
        const char* what;
        std::function<void()> set;
        QSet<QString> names;
    } cases[] = {
        {"hidden shown", [&] { l.SetOption(controls::kShowHidden, true); },
         {"Sub", "a9.txt", "a10.txt", "b.txt", "noext", "what?.txt", ".hidden.txt"}},
        {"files off", [&] { l.SetOption(controls::kShowFiles, false); }, {"Sub"}},
        {"folders off, files on", [&] { l.SetOption(controls::kShowFiles, true); l.SetShowFolders(false); },
         {"a9.txt", "a10.txt", "b.txt", "noext", "what?.txt", ".hidden.txt"}},
        // "*.*" is every name, also one without a dot, alone or in a list.
        {"filter *.*", [&] { l.SetFilter("*.*"); }, {"a9.txt", "a10.txt", "b.txt", "noext", "what?.txt", ".hidden.txt"}},
        {"filter list", [&] { l.SetFilter("*.doc;*.*"); }, {"a9.txt", "a10.txt", "b.txt", "noext", "what?.txt", ".hidden.txt"}},
        {"filter txt", [&] { l.SetFilter("A*.TXT"); }, {"a9.txt", "a10.txt"}},
    };
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(captionSet(), c.names) << c.what;
    }
}

TEST_F(ShellListTest, NamesThatAreNotUtf8StayWhole)
{
    const QByteArray raw = QFile::encodeName(tree.path()) + "/caf\xe9-\xff.txt";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    show(tree.path());
    ASSERT_EQ(list->count(), 1);
    const QString path = list->ShellItem(0)->ItemPath();
    EXPECT_EQ(path, platform::decodeFileName(raw));
    EXPECT_EQ(list->SelectedFiles(), QStringList());
    list->SetSelectedFiles({platform::decodeFileName(QByteArray("caf\xe9-\xff.txt"))});
    EXPECT_EQ(list->selectedCount(), 1);
}

// The name order: the parent-folder entry always on top, folders before
// files (after them when descending), natural order within each.
TEST_F(ShellListTest, NameOrderKeepsTheParentOnTopAndTurnsFoldersAndNames)
{
    for (const char* name : {"file10.txt", "file9.txt", "File2.txt"})
        tree.createFile(name);
    tree.createDir("Sub 2");
    tree.createDir("sub 10");
    TZavShellList& l = show(tree.path());
    l.SetShowParentFolder(true);
    EXPECT_EQ(captions(), (QStringList{" .. ", "Sub 2", "sub 10", "File2.txt", "file9.txt", "file10.txt"}));
    l.SortByColumn(0);
    EXPECT_EQ(captions(), (QStringList{" .. ", "file10.txt", "file9.txt", "File2.txt", "sub 10", "Sub 2"}));
}

TEST_F(ShellListTest, ParentFolderItemComesFirstUnlessTheHubForbidsIt)
{
    tree.createFile("a.txt", QByteArray(10, 'x'));
    tree.createFile("b.txt", QByteArray(5000, 'x'));
    TZavShellList& l = show(tree.path());
    l.SetShowParentFolder(true);
    EXPECT_EQ(captions(), (QStringList{" .. ", "a.txt", "b.txt"}));
    EXPECT_EQ(l.ShellItem(0)->CheckState(), work::ssDisabled);
    l.SortByColumn(0);  // the same column again: descending
    EXPECT_EQ(captions(), (QStringList{" .. ", "b.txt", "a.txt"}));

    TZavShellLink hub;
    l.SetShellLink(&hub);
    hub.SetParentFolderAllowed(false);
    l.FullRefresh();
    EXPECT_EQ(captionSet(), (QSet<QString>{"a.txt", "b.txt"}));

    // An empty folder shows only the parent item.
    hub.SetParentFolderAllowed(true);
    tree.createDir("empty");
    l.SetPath(tree("empty"));
    EXPECT_EQ(captions(), QStringList{" .. "});
}

TEST_F(ShellListTest, SelectionIsKeptByNameAcrossRefills)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        tree.createFile(name);
    TZavShellList& l = show(tree.path());
    l.SetSelectedFiles({"b.txt", "d.txt", "gone.txt"});
    EXPECT_EQ(selectedCaptions(), (QStringList{"b.txt", "d.txt"}));

    QFile::remove(tree("d.txt"));
    tree.createFile("0.txt");
    l.FullRefresh();
    EXPECT_EQ(selectedCaptions(), QStringList{"b.txt"});
    // The vanished names stay remembered until the selection changes.
    EXPECT_TRUE(l.SelectedFiles().contains("d.txt"));
    l.makeCurrent(itemNamed("c.txt"));
    EXPECT_EQ(l.SelectedFiles(), QStringList{"c.txt"});
}

// Two panels on one folder read it once: the second list takes the first
// one's reading (a file removed behind both backs, before the folder's
// watch told anyone, still shows there); a refresh reads anew, and the
// second list catches up once the change is reported.
TEST_F(ShellListTest, ASecondListOnTheFolderTakesTheFirstOnesReading)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        tree.createFile(name);
    list->SetPath(tree.path());  // no event loop from here: no change report arrives
    ASSERT_EQ(captions(), (QStringList{"a.txt", "b.txt", "c.txt"}));
    ASSERT_TRUE(QFile::remove(tree("b.txt")));
    tree.createFile("d.txt");

    TZavShellList second;
    second.WorkSink = [](work::WorkItemPtr) {};
    const auto secondCaptions = [&second] {
        QStringList out;
        for (int row = 0; row < second.count(); ++row)
            out.append(second.item(row)->caption());
        return out;
    };
    second.SetPath(tree.path());
    EXPECT_EQ(secondCaptions(), (QStringList{"a.txt", "b.txt", "c.txt"})) << "the folder was read a second time";

    list->IncrementalRefresh();
    EXPECT_EQ(captions(), (QStringList{"a.txt", "c.txt", "d.txt"})) << "the merge took the shared reading";
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondCaptions() == QStringList{"a.txt", "c.txt", "d.txt"}; },
                                kTimeoutMs))
        << secondCaptions().join(",").toStdString();
}

// OnAddItem finds the browser on the item it is asked about, in a fill and
// in a merge, on a local volume and a slow one, and keeps what it refuses
// out of the list.
TEST_F(ShellListTest, OnAddItemSeesItsItemOnTheBrowserAndMayRefuseIt)
{
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow volume" : "local volume");
        testenv::TempTree folder;
        folder.createFile("keep.txt");
        folder.createFile("refused.txt");
        if (slow)
            qputenv("VANTREL_SLOW_VOLUMES", folder.path().toUtf8());
        QStringList asked;
        QStringList misplaced;
        list->OnAddItem = [&](TZavShellList* sender, TZavShellListItem& item, bool& canAdd) {
            asked.append(item.caption());
            if (sender->Browser()->DisplayName(true) != item.caption())
                misplaced.append(item.caption());
            canAdd = !item.caption().startsWith("refused");
        };
        list->SetPath(folder.path());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->IsLoading(); }, kTimeoutMs));
        EXPECT_EQ(captions(), QStringList{"keep.txt"});

        folder.createFile("added.txt");
        folder.createFile("refused-too.txt");
        list->IncrementalRefresh();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->IsLoading(); }, kTimeoutMs));
        EXPECT_EQ(captions(), (QStringList{"added.txt", "keep.txt"}));
        EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()),
                  (QSet<QString>{"added.txt", "keep.txt", "refused-too.txt", "refused.txt"}));
        EXPECT_EQ(misplaced, QStringList());
        qunsetenv("VANTREL_SLOW_VOLUMES");
        list->OnAddItem = nullptr;
        list->SetPath(tree.path());
    }
}

TEST_F(ShellListTest, OutsideChangesArriveThroughTheUpdateTimer)
{
    tree.createFile("keep.txt");
    tree.createFile("old.txt");
    tree.createFile("doomed.txt");
    TZavShellList& l = show(tree.path());
    l.SetSelectedFiles({"keep.txt"});
    int fills = 0;
    l.OnBeforeFullRefresh = [&](TZavShellList*) { ++fills; };

    tree.createFile("new.txt");
    ASSERT_TRUE(QFile::rename(tree("old.txt"), tree("renamed.txt")));
    ASSERT_TRUE(QFile::remove(tree("doomed.txt")));
    const QSet<QString> expected{"keep.txt", "new.txt", "renamed.txt"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return captionSet() == expected && !l.UpdatePending(); }, kTimeoutMs))
        << captions().join(",").toStdString();
    EXPECT_EQ(fills, 0) << "small folders merge";
    EXPECT_EQ(selectedCaptions(), QStringList{"keep.txt"});
    EXPECT_EQ(captions(), (QStringList{"keep.txt", "new.txt", "renamed.txt"}));
}

TEST_F(ShellListTest, AboveFiveHundredChangesRefillsAndWaitsForAnEdit)
{
    constexpr int kLimit = TZavShellList::kIncrementalLimit;
    for (int i = 0; i < kLimit + 1; ++i)
        tree.createFile(QString("f%1.txt").arg(i));
    TZavShellList& l = show(tree.path());
    int fills = 0;
    l.OnBeforeFullRefresh = [&](TZavShellList*) { ++fills; };
    auto createMany = [&](const QString& prefix, int n) {
        for (int i = 0; i < n; ++i)
            tree.createFile(QString("%1%2.txt").arg(prefix).arg(i));
    };

    // A few changes in a large folder are merged in place, in name order.
    tree.createFile("f0a.txt");
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemNamed("f0a.txt") != nullptr; }, kTimeoutMs));
    EXPECT_EQ(fills, 0);
    const QStringList shown = captions();
    EXPECT_EQ(shown.indexOf("f0a.txt"), shown.indexOf("f0.txt") + 1);

    // Above the limit the list is filled again.
    createMany("g", kLimit + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fills == 1 && l.count() == 2 * (kLimit + 1) + 1; }, kTimeoutMs));

    // While a caption is edited the refill waits for the edit to end.
    ASSERT_TRUE(l.editCaption(itemNamed("f1.txt")));
    createMany("h", kLimit + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return l.RefillAfterEdit(); }, kTimeoutMs));
    EXPECT_EQ(fills, 1);
    EXPECT_FALSE(itemNamed("h0.txt"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fills == 2; }, kTimeoutMs));
    EXPECT_TRUE(itemNamed("h0.txt"));
}

TEST_F(ShellListTest, VanishedFolderLeadsToTheNearestAllowedAncestor)
{
    tree.createFile("record/a/b/c/file.txt");
    tree.createFile("record/note.txt");
    TZavShellLink hub;
    RootedProbe panelTree(hub, tree("record"));
    TZavShellList& l = show(tree("record/a/b/c"));
    l.SetShellLink(&hub);
    l.SetPath(tree("record/a/b/c"));
    int lost = 0;
    l.OnFolderLost = [&](TZavShellList*) { ++lost; };

    // b and c go: the list lands in a, the nearest folder that exists.
    ASSERT_TRUE(QDir(tree("record/a/b")).removeRecursively());
    EXPECT_TRUE(QTest::qWaitFor([&] { return l.Path() == withSlash(tree("record/a")); }, kTimeoutMs))
        << l.Path().toStdString();

    // The whole record goes: the list must not climb above it.
    ASSERT_TRUE(QDir(tree("record/a")).removeRecursively());
    EXPECT_TRUE(QTest::qWaitFor([&] { return l.Path() == withSlash(tree("record")); }, kTimeoutMs));
    ASSERT_TRUE(QDir(tree("record")).removeRecursively());
    EXPECT_TRUE(QTest::qWaitFor([&] { return lost == 1; }, kTimeoutMs));
    EXPECT_EQ(l.count(), 0);
    EXPECT_EQ(l.ListingStatus(), "\"record\" is gone: it was moved or deleted.");
    EXPECT_TRUE(l.Path().startsWith(tree.path())) << l.Path().toStdString();
    EXPECT_NE(l.SpecialFolder(), SF_DRIVES);
}

TEST_F(ShellListTest, AnUnmountedVolumeLeavesTheListSayingItsFolderIsGone)
{
    // After an unmount the mount point is an empty local folder; its news
    // must not pass for the record's until the volume is back.
    tree.createFile("share/docs/a.txt");
    TZavShellList& l = show(tree("share/docs"));
    int lost = 0;
    l.OnFolderLost = [&](TZavShellList*) { ++lost; };
    ASSERT_EQ(captions(), QStringList{"a.txt"});
    // Every report made so far has reached the list, and the update it
    // may have started has run.
    testenv::ChangeMarker marker;
    auto reportsHandled = [&] { return marker.flush() && testenv::deliverTimers(l.kUpdateDelayMs); };

    // Another volume going is only a refresh.
    platform::announceChange(platform::shcne::DRIVEREMOVED, tree("elsewhere"));
    ASSERT_TRUE(reportsHandled());
    EXPECT_EQ(captions(), QStringList{"a.txt"});
    EXPECT_EQ(l.ListingStatus(), "");

    platform::announceChange(platform::shcne::DRIVEREMOVED, tree("share"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lost == 1; }, kTimeoutMs));
    EXPECT_EQ(l.count(), 0);
    EXPECT_EQ(l.ListingStatus(), QString("\"docs\" is gone: its volume was unmounted from %1.").arg(tree("share")));
    tree.createFile("share/docs/b.txt");
    ASSERT_TRUE(reportsHandled());
    EXPECT_EQ(l.count(), 0);

    // Mounted again: the folder is shown as it is now.
    platform::announceChange(platform::shcne::DRIVEADD, tree("share"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return l.count() == 2; }, kTimeoutMs));
    EXPECT_EQ(l.ListingStatus(), "");
    EXPECT_EQ(l.Path(), withSlash(tree("share/docs")));
}

TEST_F(ShellListTest, VanishedFolderWithoutHubGoesToTheExistingParent)
{
    tree.createFile("x/y/z.txt");
    TZavShellList& l = show(tree("x/y"));
    ASSERT_TRUE(QDir(tree("x")).removeRecursively());
    EXPECT_TRUE(QTest::qWaitFor([&] { return l.Path() == withSlash(tree.path()); }, kTimeoutMs))
        << l.Path().toStdString();
    EXPECT_EQ(l.SpecialFolder(), SF_FILESYSTEMFOLDER);
}

TEST_F(ShellListTest, CheckBoxClickTogglesTheSelectionThroughTheHub)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        tree.createFile(name);
    TZavShellLink hub;
    list->SetShellLink(&hub);
    list->SetCheckboxes(true);
    TZavShellList& l = show(tree.path());
    // Runs the check-state work the list handed out, as the pool would.
    auto runQueued = [&] { runQueuedCheckWork(queued); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queued.empty(); }, kTimeoutMs));
    runQueued();
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_EQ(itemNamed(name)->CheckState(), work::ssUnChecked) << name;

    l.SetSelectedFiles({"a.txt", "b.txt"});
    QAbstractItemView* view = l.currentView();
    const QRect cell = view->visualRect(view->model()->index(itemNamed("b.txt")->index(), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.x() + 4, cell.center().y()));
    runQueued();
    EXPECT_EQ(itemNamed("a.txt")->CheckState(), work::ssChecked);
    EXPECT_EQ(itemNamed("b.txt")->CheckState(), work::ssChecked);
    EXPECT_EQ(itemNamed("c.txt")->CheckState(), work::ssUnChecked);
    EXPECT_EQ(hub.SelectionList()->Count(), 2);

    // A disabled item is left alone.
    itemNamed("c.txt")->setStateIndex(work::ssDisabled);
    l.ToggleCheck(*itemNamed("c.txt"));
    EXPECT_EQ(itemNamed("c.txt")->CheckState(), work::ssDisabled);
    EXPECT_EQ(hub.SelectionList()->Count(), 2);
}

// A folder the user may not read is not shown as an empty one: the list
// says why over its top, and a readable folder shown next says nothing.
TEST_F(ShellListTest, AnUnreadableFolderSaysWhyInsteadOfLookingEmpty)
{
    fotest::UserTree user;
    ASSERT_TRUE(user.isValid());
    const QString locked = user("locked");
    ASSERT_EQ(::mkdir(QFile::encodeName(locked).constData(), 0700), 0);  // root's: closed to the normal user
    QFile(locked + "/inside.txt").open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir().mkdir(user("open")));
    if (!fotest::runningAsRoot()) {
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    }
    {
        const fotest::AsNormalUser normal;
        ASSERT_TRUE(fotest::AsNormalUser::inEffect());
        TZavShellList& l = show(locked);
        EXPECT_EQ(l.count(), 0);
        EXPECT_EQ(l.ListingStatus(), QStringLiteral("\"locked\" cannot be read: Permission denied"));

        l.SetPath(user("open"));
        EXPECT_EQ(l.ListingStatus(), QString());
    }
    ::chmod(QFile::encodeName(locked).constData(), 0700);
}
