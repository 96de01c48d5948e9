#include "shell/PidlHistory.h"

#include "framework/Exceptions.h"
#include "shell/IdList.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

using namespace shell;

namespace {

// Absolute lists of folders in a fresh tree; the history compares them
// through the desktop folder, as it does in the program.
class PidlHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"A", "B", "C", "D"})
            tree.createDir(name);
    }
    PItemIDList pidl(const QString& name)
    {
        PItemIDList list = IDListFromPath(tree(name));
        EXPECT_NE(list, nullptr) << name.toStdString();
        return list;
    }
    QString currentName() const { return PathFromIDList(history.Current()).section('/', -1); }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < history.Count(); ++i)
            out << PathFromIDList(history.Items(i)).section('/', -1);
        return out;
    }

    testenv::TempTree tree;
    TPidlHistory history;
};

}  // namespace

TEST_F(PidlHistoryTest, RecordingAfterGoingBackCutsTheForwardPart)
{
    EXPECT_THROW(history.Current(), framework::EListError);
    EXPECT_EQ(history.CurrentIndex(), 0);
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(history.Add(pidl(name)));
    EXPECT_EQ(history.CurrentIndex(), 2);
    history.Back(1);
    EXPECT_EQ(currentName(), "B");
    ASSERT_TRUE(history.Add(pidl("D")));
    EXPECT_EQ(names(), QStringList({"A", "B", "D"}));
    EXPECT_EQ(currentName(), "D");

    history.Back(5);
    EXPECT_EQ(currentName(), "A");
    EXPECT_FALSE(history.CanGoBack());
    history.Forward(5);
    EXPECT_EQ(currentName(), "D");
    EXPECT_FALSE(history.CanGoForward());
    history.Back(-3);  // no steps
    EXPECT_EQ(history.CurrentIndex(), 2);
}

// The same folder reached again (even as a separately built list) is not
// recorded twice, and the caller keeps the list it offered.
TEST_F(PidlHistoryTest, CurrentFolderAgainIsNotRecorded)
{
    ASSERT_TRUE(history.Add(pidl("A")));
    ASSERT_TRUE(history.Add(pidl("B")));
    PItemIDList again = pidl("B/");
    EXPECT_FALSE(history.Add(again));
    EXPECT_EQ(names(), QStringList({"A", "B"}));
    IDListFree(again);  // still ours: ASan reports a double free otherwise

    // Equal to an entry that is not the current one: recorded.
    ASSERT_TRUE(history.Add(pidl("A")));
    EXPECT_EQ(names(), QStringList({"A", "B", "A"}));
    EXPECT_FALSE(history.Add(nullptr));
}

TEST_F(PidlHistoryTest, DeleteKeepsTheCurrentFolderCurrent)
{
    for (const char* name : {"A", "B", "C", "D"})
        history.Add(pidl(name));
    history.Back(1);  // C
    history.Delete(0);
    EXPECT_EQ(names(), QStringList({"B", "C", "D"}));
    EXPECT_EQ(currentName(), "C");
    history.Delete(1);  // the current one: its successor takes over
    EXPECT_EQ(currentName(), "D");
    history.Delete(1);  // the last one: the new last entry is current
    EXPECT_EQ(currentName(), "B");
    EXPECT_THROW(history.Delete(5), framework::EListError);

    history.Clear();
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(history.CurrentIndex(), 0);
}
