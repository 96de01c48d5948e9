/*
 * Exercises the item-ID-list helpers and path parsing against the shell engine fixture. makeList
 * grows a list from the desktop list by concatenating one-item lists, and the first test uses it
 * to check concatenation, cloning, counting, size and last-item lookup on null and out-of-range
 * input. The fixture tests parse real paths in a temporary tree into lists and back, both alone
 * and relative to a bound folder. They also check that an empty path gives the Computer item, that
 * failures report an errno code through an optional out-argument, and how a missing folder on a
 * volume named in the slow-volumes environment variable parses in each answer mode and on each
 * thread.
 */
#include "ShellEngineTest.h"
#include "TestEnvironment.h"

#include "platform/namespace/ItemPayload.h"
#include "shell/FolderLister.h"
#include "shell/IdList.h"
#include "shell/ShellEngine.h"
#include "shell/ShellState.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

using namespace shell;

namespace {

// A list of `count` items with payloads "a", "bb", "ccc", ...
PItemIDList makeList(int count)
{
    // The desktop list counts zero items, so the result holds exactly `count` items.
    PItemIDList list = IDListClone(DesktopIDList);
    for (int i = 0; i < count; ++i) {
        // Item i carries i + 1 copies of the letter 'a' + i, so makeList(2) holds "a" then "bb".
        const QByteArray payload(i + 1, char('a' + i));
        PItemIDList item = platform::idListMakeItem(payload.constData(), std::size_t(payload.size()));
        // IDListConcat returns a new list and keeps neither input, so both inputs are freed and
        // the result replaces `list`.
        PItemIDList joined = IDListConcat(list, item);
        IDListFree(list);
        IDListFree(item);
        list = joined;
    }
    return list;
}

class IdListEngine : public ShellEngineTest {};

}  // namespace

TEST(IdListOperations, ConcatCloneFirstCountAndLast)
{
    PItemIDList two = makeList(2);
    PItemIDList one = makeList(1);
    PItemIDList three = IDListConcat(two, one);
    EXPECT_EQ(IDListCount(three), 3);
    // Each list's size includes its own terminator, and the joined list keeps only one, so the sum
    // exceeds the joined size by one terminator.
    EXPECT_EQ(IDListSize(three), IDListSize(two) + IDListSize(one) - 2);  // a single terminator

    // With null on either side the result is a byte-equal copy, and the next checks confirm it is
    // a new allocation rather than the input pointer.
    PItemIDList copyA = IDListConcat(two, nullptr);
    PItemIDList copyB = IDListConcat(nullptr, two);
    EXPECT_TRUE(platform::idListBytesEqual(copyA, two));
    EXPECT_TRUE(platform::idListBytesEqual(copyB, two));
    EXPECT_NE(copyA, two);

    const struct {
        int n;
        int expected;
    } firsts[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}, {-1, 0}};
    for (const auto& row : firsts) {
        PItemIDList first = IDListCloneFirst(three, row.n);
        EXPECT_EQ(IDListCount(first), row.expected) << row.n;
        // The reference is cloned with the clamped count, so the comparison checks the bytes as
        // well as the count.
        PItemIDList expected = IDListCloneFirst(three, row.expected);
        EXPECT_TRUE(platform::idListBytesEqual(first, expected));
        IDListFree(first);
        IDListFree(expected);
    }

    EXPECT_EQ(IDListCount(DesktopIDList), 0);
    EXPECT_EQ(IDListCount(nullptr), 0);
    EXPECT_EQ(IDListSize(nullptr), 0u);
    EXPECT_EQ(IDListClone(nullptr), nullptr);
    // The last item points into the list and holds the last payload.
    PItemIDList last = IDListLast(three);
    EXPECT_GT(reinterpret_cast<char*>(last), reinterpret_cast<char*>(three));
    EXPECT_EQ(platform::idItemSize(last), 3u);
    // For an empty list the last item is the list itself.
    EXPECT_EQ(IDListLast(DesktopIDList), DesktopIDList);
    for (PItemIDList list : {two, one, three, copyA, copyB})
        IDListFree(list);
    IDListFree(nullptr);
}

TEST_F(IdListEngine, PathsParseToCanonicalListsAndBack)
{
    testenv::TempTree tree;
    const QString file = tree.createFile("a b/x.txt");
    PItemIDList list = IDListFromPath(file);
    ASSERT_TRUE(list);
    EXPECT_EQ(PathFromIDList(list), file);
    // The ".." segment is resolved, so both spellings parse to equal lists.
    PItemIDList again = IDListFromPath(tree("a b/../a b/x.txt"));
    EXPECT_TRUE(IDListEqual(list, again));
    // Dropping the last item gives the list of the folder "a b".
    PItemIDList parent = IDListCloneFirst(list, IDListCount(list) - 1);
    EXPECT_EQ(PathFromIDList(parent), tree("a b"));
    EXPECT_FALSE(IDListEqual(list, parent));

    // Relative to a folder: the result is relative to it.
    platform::RefPtr<platform::ShellFolder> folder;
    // A result of 0 means the parent list was bound to a folder object that can parse names
    // relative to itself.
    ASSERT_EQ(DesktopFolder->bindToObject(parent, folder), 0);
    // The result is relative to `folder`, here a single item, so prefixing `parent` rebuilds the
    // absolute list.
    PItemIDList relative = IDListFromPath(folder, "x.txt");
    ASSERT_TRUE(relative);
    EXPECT_EQ(IDListCount(relative), 1);
    PItemIDList absolute = IDListConcat(parent, relative);
    EXPECT_TRUE(IDListEqual(absolute, list));
    for (PItemIDList l : {list, again, parent, relative, absolute})
        IDListFree(l);
}

TEST_F(IdListEngine, TheEmptyPathIsComputerWithOrWithoutAFolder)
{
    testenv::TempTree tree;
    tree.createFile("sub/x.txt");
    PItemIDList sub = IDListFromPath(tree("sub"));
    ASSERT_TRUE(sub);
    platform::RefPtr<platform::ShellFolder> fileFolder;
    ASSERT_EQ(DesktopFolder->bindToObject(sub, fileFolder), 0);
    IDListFree(sub);

    const struct {
        const char* folder;
        platform::RefPtr<platform::ShellFolder> parser;
    } cases[] = {{"none", {}}, {"desktop", DesktopFolder}, {"a file-system folder", fileFolder}};
    for (const auto& row : cases) {
        // The error starts at -1 so the check proves that success writes 0.
        int error = -1;
        PItemIDList computer = IDListFromPath(row.parser, QString(), &error);
        ASSERT_TRUE(computer) << row.folder;
        EXPECT_EQ(error, 0) << row.folder;
        EXPECT_EQ(platform::itemKind(computer), platform::ItemKind::Computer) << row.folder;
        EXPECT_TRUE(IDListEqual(computer, SpecialFolderIDLists[5])) << row.folder;
        // Computer has no path.
        EXPECT_TRUE(PathFromIDList(computer).isEmpty()) << row.folder;
        IDListFree(computer);
    }
}

TEST_F(IdListEngine, FailuresComeThroughTheErrorArgument)
{
    testenv::TempTree tree;
    tree.createFile("sub/x.txt");
    PItemIDList sub = IDListFromPath(tree("sub"));
    ASSERT_TRUE(sub);
    platform::RefPtr<platform::ShellFolder> folder;
    ASSERT_EQ(DesktopFolder->bindToObject(sub, folder), 0);
    IDListFree(sub);

    // No drive letters: "C:" is an ordinary relative name (here: a desktop
    // entry that does not exist).
    const struct {
        platform::RefPtr<platform::ShellFolder> parser;
        QString path;
    } missing[] = {{{}, "C:"}, {{}, "/definitely/not/here"}, {folder, "y.txt"}};
    for (const auto& row : missing) {
        // The error starts at 0 so ENOENT must actually be written.
        int error = 0;
        EXPECT_EQ(IDListFromPath(row.parser, row.path, &error), nullptr) << row.path.toStdString();
        EXPECT_EQ(error, ENOENT) << row.path.toStdString();
        // The error argument may be left out.
        EXPECT_EQ(IDListFromPath(row.parser, row.path), nullptr) << row.path.toStdString();
    }

    // Once it exists, "C:" parses to the desktop entry, and success clears the error.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Creating "C:" on the desktop lets the parse without a folder find it. It is removed after
    // the path check.
    QDir(desktop).mkpath("C:");
    int error = -1;
    PItemIDList drive = IDListFromPath("C:", &error);
    ASSERT_TRUE(drive);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(PathFromIDList(drive), QDir(desktop).filePath("C:"));
    QDir(desktop).rmdir("C:");
    IDListFree(drive);
    // A null list converts to an empty path.
    EXPECT_TRUE(PathFromIDList(nullptr).isEmpty());
}

TEST_F(IdListEngine, NetworkMembership)
{
    PItemIDList network = IDListClone(NetworkIDList);
    ASSERT_TRUE(network);
    EXPECT_TRUE(IsUnderNetwork(network));
    EXPECT_FALSE(IsUnderNetwork(DesktopIDList));
    // A path under the home folder is not under the network list.
    PItemIDList home = IDListFromPath(testenv::home());
    EXPECT_FALSE(IsUnderNetwork(home));
    IDListFree(home);
    IDListFree(network);
}

TEST_F(IdListEngine, AFolderOnASlowVolumeIsTakenAtItsWordOnlyWhenTheCallerAsks)
{
    // A folder that is not there: looking it up says so, taking it at its
    // word gives its list (its listing finds out). Whichever thread asks.
    testenv::TempTree tree;
    tree.createDir("share");
    // This marks the tree's "share" folder as a slow volume. The Unset guard's destructor clears
    // the variable whenever the test scope exits.
    qputenv("VANTREL_SLOW_VOLUMES", tree("share").toUtf8());
    struct Unset {
        ~Unset() { qunsetenv("VANTREL_SLOW_VOLUMES"); }
    } unset;
    // "not yet" is never created, so the disk cannot confirm this folder.
    const QString gone = tree("share/not yet");
    struct Outcome {
        QString path;
        int error = -1;
        // The defaulted comparison checks both path and error, so EXPECT_EQ reports any difference
        // in either.
        bool operator==(const Outcome&) const = default;
    };
    // Each call parses, converts to a path and frees the list. A failed parse gives a null list
    // and so an empty path.
    auto outcomeOf = [&gone](platform::SlowVolumeAnswers answers) {
        Outcome outcome;
        PItemIDList list = FolderIDListFromPath(gone, answers, &outcome.error);
        outcome.path = PathFromIDList(list);
        IDListFree(list);
        return outcome;
    };
    const struct {
        const char* what;
        platform::SlowVolumeAnswers answers;
        Outcome expected;
    } cases[] = {
        {"asking the volume", platform::SlowVolumeAnswers::AskTheVolume, {QString(), ENOENT}},
        {"answering from memory", platform::SlowVolumeAnswers::FromMemory, {gone, 0}},
    };
    // Each answer mode runs once on the calling thread and once on a std::thread.
    for (const auto& c : cases) {
        EXPECT_EQ(outcomeOf(c.answers), c.expected) << c.what << ", on the window's thread";
        Outcome onWorker;
        // The lambda captures by reference, and join() returns only after the worker has written
        // onWorker, so reading it afterwards is ordered.
        std::thread worker([&] { onWorker = outcomeOf(c.answers); });
        worker.join();
        EXPECT_EQ(onWorker, c.expected) << c.what << ", on a worker";
    }
}
