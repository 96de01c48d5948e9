// What a folder on a slow volume answers depends on what its caller asks
// (wait for the volume, or answer from memory), never on the thread that
// asks. VANTREL_SLOW_VOLUMES stands for a share.
#include "NamespaceFixture.h"
#include "TestEnvironment.h"

#include "platform/namespace/DetailsColumns.h"
#include "platform/namespace/ShellConstants.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

using namespace platform;
using nstest::children;
using nstest::folderAt;
using nstest::nameOf;

namespace {

// Lists folders, non-folders and hidden items, so both doc.txt and empty are found.
constexpr std::uint32_t kAll = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;

// The answers that need the disk, for a file listed without facts and for
// an empty folder: from memory the file's facts are unknown and the folder
// may hold folders; the volume knows better.
struct Answers {
    // These defaults match neither expected set, so an answersOf that did not find both items
    // fails the comparison.
    int findDataError = -1;
    qint64 size = -1;
    int sizeCellError = -1;
    bool emptyFolderHasSubfolders = false;
    // The defaulted == lets EXPECT_EQ compare all four answers at once.
    bool operator==(const Answers&) const = default;
};

Answers answersOf(FileSystemFolder& folder)
{
    const auto items = children(folder, kAll);
    const ItemIdList* file = nullptr;
    const ItemIdList* empty = nullptr;
    for (const auto& item : items) {
        const QString name = nameOf(folder, item.get());
        if (name == QLatin1String("doc.txt"))
            file = item.get();
        else if (name == QLatin1String("empty"))
            empty = item.get();
    }
    Answers answers;
    // If either item is missing, the defaults are returned unchanged.
    if (!file || !empty)
        return answers;
    FindData facts;
    answers.findDataError = folder.findDataOf(file, facts);
    // size is read from facts whatever findDataOf returned.
    answers.size = facts.size;
    QVariant size;
    answers.sizeCellError = folder.detailsEx(file, sizeColumnId(), size);
    answers.emptyFolderHasSubfolders = folder.attributesOf(empty, SFGAO_HASSUBFOLDER) & SFGAO_HASSUBFOLDER;
    return answers;
}

Answers answersOnAWorker(FileSystemFolder& folder)
{
    Answers answers;
    // The lambda captures by reference, and the join before returning keeps answers and folder
    // alive for the thread.
    std::thread worker([&] { answers = answersOf(folder); });
    worker.join();
    return answers;
}

class SlowVolumeAnswersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The same file and empty folder sit both at the share and two levels down, so a folder
        // bound through the share can be asked the same questions.
        tree.createFile("share/doc.txt", "twelve bytes");
        tree.createDir("share/empty");
        tree.createFile("share/sub/inner/doc.txt", "twelve bytes");
        tree.createDir("share/sub/inner/empty");
        // Marks the share as a slow volume; TearDown removes the variable.
        qputenv("VANTREL_SLOW_VOLUMES", tree("share").toUtf8());
    }
    void TearDown() override { qunsetenv("VANTREL_SLOW_VOLUMES"); }

    testenv::TempTree tree;
};

}  // namespace

TEST_F(SlowVolumeAnswersTest, TheWindowsThreadAndAWorkerGetTheSameAnswers)
{
    // "twelve bytes" is 12 characters, so the volume reports size 12. From memory, the facts and
    // the size cell give EAGAIN and the empty folder is taken to have subfolders.
    const Answers fromTheVolume{0, 12, 0, false};
    const Answers fromMemory{EAGAIN, 0, EAGAIN, true};
    struct Case {
        const char* what;
        SlowVolumeAnswers asked;
        Answers expected;
    };
    const Case cases[] = {
        {"by default", SlowVolumeAnswers::AskTheVolume, fromTheVolume},
        {"asked for answers from memory", SlowVolumeAnswers::FromMemory, fromMemory},
    };
    for (const Case& c : cases) {
        // Each case starts with a fresh folder, so one case's setting does not carry into the
        // next.
        auto folder = folderAt(tree("share"));
        folder->setSlowVolumeAnswers(c.asked);
        EXPECT_EQ(answersOf(*folder), c.expected) << c.what << ", on the window's thread";
        EXPECT_EQ(answersOnAWorker(*folder), c.expected) << c.what << ", on a worker";

        // A folder bound through it answers the same way.
        auto share = folderAt(tree("share"));
        share->setSlowVolumeAnswers(c.asked);
        const auto items = children(*share, SHCONTF_FOLDERS);
        RefPtr<ShellFolder> bound;
        for (const auto& item : items)
            if (nameOf(*share, item.get()) == QLatin1String("sub"))
                share->bindToObject(item.get(), bound);
        ASSERT_TRUE(bound) << c.what;
        RefPtr<ShellFolder> inner;
        // sub holds only inner, so this binds inner.
        for (const auto& item : children(*bound, SHCONTF_FOLDERS))
            bound->bindToObject(item.get(), inner);
        const auto innerFolder = queryInterface<FileSystemFolder>(inner);
        ASSERT_TRUE(innerFolder) << c.what;
        // The inner folder got no setSlowVolumeAnswers call of its own, yet it must answer as the
        // share was told to.
        EXPECT_EQ(answersOf(*innerFolder), c.expected) << c.what << ", bound through it";
        EXPECT_EQ(answersOnAWorker(*innerFolder), c.expected) << c.what << ", bound through it, on a worker";
    }
}

TEST_F(SlowVolumeAnswersTest, ALocalFolderIsAskedWhateverTheCallerAsks)
{
    // With the variable unset the share is an ordinary local folder, so FromMemory is ignored and
    // the disk is read.
    qunsetenv("VANTREL_SLOW_VOLUMES");
    auto folder = folderAt(tree("share"));
    folder->setSlowVolumeAnswers(SlowVolumeAnswers::FromMemory);
    const Answers fromTheVolume{0, 12, 0, false};
    EXPECT_EQ(answersOf(*folder), fromTheVolume);
    EXPECT_EQ(answersOnAWorker(*folder), fromTheVolume);
}
