// The selection list over a real folder tree: the minimal-list rules as a
// table of steps and resulting entries, the states, the totals, renames and
// the refresh news to a hub's controls.
#include "ShellEngineTest.h"
#include "TestEnvironment.h"

#include "controls/selection/SelectionList.h"
#include "controls/hub/ShellLink.h"
#include "shell/ShellEngine.h"
#include "shell/ShellFolders.h"
#include "work/pool/WorkerPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace controls;

using namespace shell;

namespace {

// tree/A/{a.txt, b.txt, B/{f.txt, g.txt}, C/h.txt} and tree/other.txt, so
// that a fully checked A does not climb above the tree.
class SelectionListTest : public ShellEngineTest {
protected:
    void SetUp() override
    {
        ShellEngineTest::SetUp();
        tree.createFile("A/a.txt", QByteArray(1, 'a'));
        tree.createFile("A/b.txt", QByteArray(2, 'b'));
        tree.createFile("A/B/f.txt", QByteArray(4, 'f'));
        tree.createFile("A/B/g.txt", QByteArray(8, 'g'));
        tree.createFile("A/C/h.txt", QByteArray(16, 'h'));
        tree.createFile("other.txt");
    }

    QString p(const QString& relative) const { return tree(relative); }
    // The entries relative to the tree, sorted.
    QStringList relativeEntries(const TZavSelectionList& list) const
    {
        QStringList out;
        for (const QString& entry : list.Paths())
            out << entry.mid(tree.path().size() + 1);
        out.sort();
        return out;
    }

    testenv::TempTree tree;
};

}  // namespace

TEST_F(SelectionListTest, EntriesStayMinimal)
{
    // '+' adds, '-' removes; the result is sorted.
    const struct {
        QStringList steps;
        QStringList entries;
    } cases[] = {
        {{"+A/a.txt"}, {"A/a.txt"}},
        {{"+A/a.txt", "+A/b.txt"}, {"A/a.txt", "A/b.txt"}},
        // The last unchecked file of a folder turns it into one entry.
        {{"+A/B/f.txt", "+A/B/g.txt"}, {"A/B/*"}},
        // ... and that climbs while the folder above is complete too.
        {{"+A/B", "+A/C/h.txt", "+A/a.txt", "+A/b.txt"}, {"A/*"}},
        // Unchecking inside a checked folder splits it into everything else.
        {{"+A", "-A/B/f.txt"}, {"A/B/g.txt", "A/C/*", "A/a.txt", "A/b.txt"}},
        {{"+A", "-A/B"}, {"A/C/*", "A/a.txt", "A/b.txt"}},
        // A partly checked folder takes over its descendants, or loses them.
        {{"+A/B/f.txt", "+A"}, {"A/*"}},
        {{"+A/B/f.txt", "+A/a.txt", "-A"}, {}},
        {{"+A", "+A/a.txt"}, {"A/*"}},
        {{"+A/a.txt", "-A/b.txt"}, {"A/a.txt"}},
        {{"+A/a.txt", "-A/a.txt"}, {}},
        {{"+A/", "+A/*"}, {"A/*"}},
        {{"+missing", "+A/.", "+"}, {}},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        TZavSelectionList list;
        for (const QString& step : cases[row].steps) {
            const QString path = step.size() > 1 ? p(step.mid(1)) : QString();
            step.startsWith('+') ? list.AddPath(path) : list.RemovePath(path);
        }
        EXPECT_EQ(relativeEntries(list), cases[row].entries) << "row " << row;
    }
}

TEST_F(SelectionListTest, StatesOfCheckedCoveredPartlyCheckedAndMissingPaths)
{
    TZavSelectionList list;
    QStringList invalid;
    list.OnInvalidPath = [&](QObject*, const QString& path) { invalid << path; };
    list.AddPath(p("A/B/f.txt"));
    list.AddPath(p("nothing-here"));
    EXPECT_EQ(invalid, QStringList{p("nothing-here")});

    const struct {
        QString path;
        TZavSelectionState state;
        bool covered;
    } partly[] = {
        {p("A"), ssGrayed, false},
        {p("A/B"), ssGrayed, false},
        {p("A/B/f.txt"), ssChecked, false},
        {p("A/B/g.txt"), ssUnChecked, false},
        {p("A/C"), ssUnChecked, false},
        {p("missing"), ssDisabled, false},
        {QString(), ssDisabled, false},
        {p("A/.."), ssDisabled, false},
    };
    for (const auto& c : partly) {
        bool covered = true;
        EXPECT_EQ(list.GetPathState(c.path, covered), c.state) << c.path.toStdString();
        EXPECT_EQ(covered, c.covered) << c.path.toStdString();
    }

    list.AddPath(p("A"));
    bool covered = false;
    EXPECT_EQ(list.GetPathState(p("A/B/f.txt"), covered), ssChecked);
    EXPECT_TRUE(covered);
    EXPECT_EQ(list.GetPathState(p("A/*"), covered), ssChecked);
    EXPECT_FALSE(covered);
    // Exact names: a.txt is checked, A.TXT would be another file.
    tree.createFile("A.TXT");
    EXPECT_EQ(list.GetPathState(p("A.TXT"), covered), ssUnChecked);

    // Computer is partly checked while anything is; the list of a file
    // gives the file's state.
    PItemIDList computer = SpecialFolderIDList(SF_DRIVES);
    PItemIDList file = IDListFromPath(p("A/a.txt"));
    EXPECT_EQ(list.GetIdListState(computer, covered), ssGrayed);
    EXPECT_EQ(list.GetIdListState(file, covered), ssChecked);
    list.ClearPaths();
    EXPECT_EQ(list.GetIdListState(computer, covered), ssDisabled);

    // A checked file that vanished is disabled and can still be unchecked.
    list.AddPath(p("A/a.txt"));
    ASSERT_EQ(list.Count(), 1);
    QFile::remove(p("A/a.txt"));
    EXPECT_EQ(list.GetPathState(p("A/a.txt"), covered), ssDisabled);
    list.RemovePath(p("A/a.txt"));
    EXPECT_EQ(list.Count(), 0);
    IDListFree(computer);
    IDListFree(file);
}

TEST_F(SelectionListTest, TotalsFollowTheEntries)
{
    TZavSelectionList list;
    int completions = 0;
    list.OnCompletedCalculateFiles = [&](QObject*) { ++completions; };
    struct Totals {
        qint64 size;
        int files, folders;
        bool operator==(const Totals&) const = default;
    };
    // Without a worker pool the sizes arrive from the event loop.
    auto totals = [&] {
        QCoreApplication::processEvents();
        return Totals{list.TotalSize(), list.FileCount(), list.FolderCount()};
    };

    list.AddPath(p("A/B/f.txt"));
    EXPECT_EQ(totals(), (Totals{4, 1, 0}));
    list.AddPath(p("A/B/g.txt"));  // becomes the folder B
    EXPECT_EQ(totals(), (Totals{12, 2, 1}));
    list.AddPath(p("A"));
    EXPECT_EQ(totals(), (Totals{31, 5, 3}));
    list.RemovePath(p("A/B/f.txt"));  // A and B are no folders of the selection now
    EXPECT_EQ(totals(), (Totals{27, 4, 1}));
    list.RemovePath(p("A"));
    EXPECT_EQ(totals(), (Totals{0, 0, 0}));
    EXPECT_GT(completions, 4);
}

TEST_F(SelectionListTest, RenameRewritesEntriesBelowTheOldName)
{
    tree.createFile("third.txt");
    TZavSelectionList list;
    list.AddPath(p("A"));
    list.AddPath(p("other.txt"));
    list.RenamePath(p("A"), p("Z"));
    EXPECT_EQ(relativeEntries(list), (QStringList{"Z/*", "other.txt"}));
    list.SetPaths({p("A/a.txt"), p("A/B/f.txt")});
    list.RenamePath(p("A/"), p("Z"));
    list.RenamePath(p("other.txt"), p("o.txt"));
    EXPECT_EQ(relativeEntries(list), (QStringList{"Z/B/f.txt", "Z/a.txt"}));
    // Prefixes end at a separator: "A" does not rename "AB".
    list.SetPaths({p("A/a.txt")});
    list.RenamePath(p("A/a"), p("x"));
    EXPECT_EQ(relativeEntries(list), (QStringList{"A/a.txt"}));
}

namespace {

class RefreshProbe : public QObject, public IZavShellControl {
public:
    RefreshProbe() : slot(this) {}
    void SetShellLink(TZavShellLink* link) override { slot.Set(link); }
    TZavShellLink* ShellLink() const override { return slot.Get(); }
    void FolderChanged(PCItemIDList) override {}
    void SelectionChanged(PCItemIDList, PCItemIDList) override {}
    void SelectAllItems() override {}
    void FullRefresh() override { news << "full"; }
    void IncrementalRefresh() override { news << "incremental"; }
    bool GoUp() override { return false; }
    QStringList news;
    TZavShellLinkSlot slot;
};

}  // namespace

TEST_F(SelectionListTest, HubControlsAreRefreshedOncePerChangeUnlessLocked)
{
    TZavShellLink hub;
    RefreshProbe view;
    view.SetShellLink(&hub);
    TZavSelectionList& list = *hub.SelectionList();
    int changes = 0;
    list.OnChange = [&](QObject*) { ++changes; };
    list.AddPath(p("A/B/f.txt"));
    list.AddPath(p("A/B/g.txt"));  // consolidation inside one update
    list.RemovePath(p("A/B"));
    EXPECT_EQ(view.news, (QStringList{"incremental", "incremental", "full"}));
    EXPECT_EQ(changes, 3);
    list.LockChanges();
    list.AddPath(p("A"));
    EXPECT_EQ(view.news.size(), 3);
    list.UnlockChanges();
    EXPECT_EQ(view.news.last(), "incremental");
}

TEST_F(SelectionListTest, SizesThroughThePoolAndAListThatGoesAwayFirst)
{
    work::CreateWorkerPool();
    {
        TZavSelectionList list;
        list.AddPath(p("A"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (list.FileCount() != 5 && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(list.TotalSize(), 31);
        EXPECT_EQ(list.FolderCount(), 3);
    }
    for (int i = 0; i < 20; ++i) {
        auto* list = new TZavSelectionList;
        list->AddPath(p("A"));
        list->AddPath(p("other.txt"));
        delete list;  // its requests are cancelled; none may reach it
    }
    work::DestroyWorkerPool();
}
