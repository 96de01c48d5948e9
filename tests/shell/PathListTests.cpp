/*
 * Checks TZavPathList, a sorted path list that normalizes entries, ignores duplicates, refuses
 * empty paths, and reports additions and removals through the OnPathAdded and OnPathRemoving
 * hooks. Recorder captures each hook call as a (path, index) pair. The tests cover sort order,
 * semicolon and zero-separated text, the only-existing filter, refused Put and Insert, index
 * errors, objects attached to entries, and overriding NormalizePath and AcceptPath.
 */
#include "shell/PathList.h"

#include "framework/Exceptions.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace shell;

namespace {

using Call = std::pair<QString, int>;

struct Recorder {
    std::vector<Call> added, removing;
    // The hooks capture `this`, so the recorder must outlive any hook call; each test declares it
    // next to the list.
    void attach(TZavPathList& list)
    {
        list.OnPathAdded = [this](const QString& p, int i) { added.emplace_back(p, i); };
        list.OnPathRemoving = [this](const QString& p, int i) { removing.emplace_back(p, i); };
    }
};

}  // namespace

// Linux names are case-sensitive: only exactly equal paths are duplicates,
// and trailing slashes do not make a different path.
TEST(PathList, DuplicatesAreExactAfterNormalizing)
{
    TZavPathList list;
    Recorder r;
    r.attach(list);
    // "/data/", "/data" and "/data//" all normalize to "/data". Each returns its index 0 and fires
    // the added hook, duplicates included.
    EXPECT_EQ(list.Add("/data/"), 0);
    EXPECT_EQ(list.Add("/data"), 0);
    EXPECT_EQ(list.Add("/data//"), 0);
    // "/DATA" goes in at 0 and pushes "/data" to index 1.
    EXPECT_EQ(list.Add("/DATA"), 0);  // another folder: sorts before /data
    EXPECT_EQ(list.Entries(), QStringList({"/DATA", "/data"}));
    EXPECT_EQ(r.added, (std::vector<Call>{{"/data", 0}, {"/data", 0}, {"/data", 0}, {"/DATA", 0}}));
    EXPECT_EQ(list.IndexOf("/data/"), 1);
    EXPECT_EQ(list.IndexOf("/Data"), -1);
}

TEST(PathList, SortedCaseInsensitivelyWithExactTieBreak)
{
    // Ties under case-insensitive order put uppercase first, so "/A.txt" comes before "/a.txt" and
    // "/B" before "/b".
    const TZavPathList list(QStringList{"/b", "/a.txt", "/B", "/A.txt", "/c", "/"});
    EXPECT_EQ(list.Entries(), QStringList({"/", "/A.txt", "/a.txt", "/B", "/b", "/c"}));
}

TEST(PathList, DelimitedTextSplitsAtSemicolonsOnly)
{
    const struct {
        QString text;
        QStringList expected;
    } cases[] = {
        {"/home/u/My Files/a.txt", {"/home/u/My Files/a.txt"}},
        {"/b;/a", {"/a", "/b"}},
        {"/b;;/a;", {"/a", "/b"}},  // empty pieces are not paths
        {"", {}},
    };
    for (const auto& c : cases) {
        const TZavPathList list(c.text);
        EXPECT_EQ(list.Entries(), c.expected) << c.text.toStdString();
        // The text is the sorted entries joined by ';', which is empty for an empty list.
        EXPECT_EQ(list.DelimitedText(), c.expected.join(';'));
    }
}

TEST(PathList, ZeroSeparatedTextFollowsChanges)
{
    TZavPathList list;
    // Each entry is followed by one NUL and the block ends with two more: two NULs when empty,
    // 2+1+2+1+2 = 8 for "/a" and "/b".
    EXPECT_EQ(list.ZeroSeparatedText(), QStringView(u"\0\0", 2));
    list.Add("/b");
    list.Add("/a");
    const QStringView block = list.ZeroSeparatedText();
    EXPECT_EQ(block, QStringView(u"/a\0/b\0\0\0", 8));
    // The same buffer comes back until the list changes.
    EXPECT_EQ(list.ZeroSeparatedText().data(), block.data());  // cached until a change
    list.Delete(0);
    EXPECT_EQ(list.ZeroSeparatedText(), QStringView(u"/b\0\0\0", 5));
}

// An empty entry would end the block at once and hide every later path
// from the file operation that reads it.
TEST(PathList, EmptyPathIsRefused)
{
    TZavPathList list;
    Recorder r;
    r.attach(list);
    // An empty path returns -1 and fires no hook.
    EXPECT_EQ(list.Add(""), -1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(r.added.empty());
}

TEST(PathList, OnlyExistingAdmitsExistingPathsOnly)
{
    testenv::TempTree tree;
    const QString file = tree.createFile("present.txt");
    TZavPathList list;
    list.SetOnlyExisting(true);
    Recorder r;
    r.attach(list);
    EXPECT_EQ(list.Add(tree("absent.txt")), -1);
    EXPECT_EQ(list.Add(file), 0);
    // The trailing slash is dropped, and the folder sorts before the file inside it.
    EXPECT_EQ(list.Add(tree.path() + "/"), 0);
    EXPECT_EQ(list.Entries(), QStringList({tree.path(), file}));
    EXPECT_EQ(r.added.size(), 2u);
}

TEST(PathList, DeleteAndRefusedOperationsCallTheirHooks)
{
    TZavPathList list(QStringList{"/a", "/b", "/c"});
    Recorder r;
    r.attach(list);
    // The removing hook gets the entry and its index before removal.
    list.Delete(1);
    EXPECT_EQ(list.Entries(), QStringList({"/a", "/c"}));
    EXPECT_EQ(r.removing, (std::vector<Call>{{"/b", 1}}));

    // Replace tells the old entry is going, then the sorted list refuses.
    EXPECT_THROW(list.Put(1, "/z"), framework::EStringListError);
    EXPECT_EQ(r.removing.back(), Call("/c", 1));
    EXPECT_THROW(list.Insert(0, "/z"), framework::EStringListError);
    EXPECT_EQ(list.Entries(), QStringList({"/a", "/c"}));
    EXPECT_TRUE(r.added.empty());

    // With two entries, index 2 and index -1 are out of range and raise EListError without running
    // a hook.
    EXPECT_THROW(list.Delete(2), framework::EListError);
    EXPECT_THROW(list.Strings(-1), framework::EListError);
    EXPECT_EQ(r.removing.size(), 2u);

    list.Clear();  // the string list's clear runs no hooks
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(r.removing.size(), 2u);
}

TEST(PathList, ObjectsTravelWithTheirEntries)
{
    TZavPathList list;
    list.AddObject("/m", 7);
    list.AddObject("/a", 3);
    // "/m/" normalizes to "/m", which already exists, so the object 9 is dropped.
    list.AddObject("/m/", 9);  // already there: its object stays
    EXPECT_EQ(list.Objects(0), 3u);
    EXPECT_EQ(list.Objects(1), 7u);
    // Deleting "/a" moves "/m" and its object 7 to index 0.
    list.Delete(0);
    EXPECT_EQ(list.Objects(0), 7u);
}

// A subclass can take over normalizing and acceptance.
TEST(PathList, NormalizeAndAcceptAreOverridable)
{
    struct TTmpOnly : TZavPathList {
        // Trimming runs before the base normalizing, so "  /tmp/x/ " becomes "/tmp/x". AcceptPath
        // then admits only paths that start with "/tmp".
        QString NormalizePath(const QString& path) const override { return TZavPathList::NormalizePath(path.trimmed()); }
        bool AcceptPath(const QString& path) const override { return path.startsWith("/tmp"); }
    } list;
    EXPECT_EQ(list.Add("  /tmp/x/ "), 0);
    EXPECT_EQ(list.Add("/etc"), -1);
    EXPECT_EQ(list.Entries(), QStringList({"/tmp/x"}));
}
