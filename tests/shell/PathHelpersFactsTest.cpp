/*
 * Checks the file-fact helpers on a temporary tree of regular files, folders, symlinks, FIFOs and
 * overlong paths. Sizes and existence are checked on an async task with a ten-second deadline, so
 * a helper that opens a FIFO and blocks fails the test instead of hanging. Other tests cover
 * isDirectory on local volumes versus a volume named by the slow-volumes variable, attribute flags
 * derived from a FindData, ForceFolders creating nested folders, refusing a file in the way and
 * raising on an empty path, names longer than 4096 bytes, and fixed system-folder answers.
 */
#include "shell/FileFacts.h"
#include "shell/ShellBrowserError.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace shell;

namespace {

// The path is encoded to the byte name that system calls take.
QByteArray native(const QString& path) { return platform::encodeFileName(path); }

// The target is stored as given, so a relative target resolves against the link's own folder.
void makeLink(const char* target, const QString& link) { ASSERT_EQ(::symlink(target, native(link).constData()), 0); }

}  // namespace

TEST(FileFacts, SizesAndExistenceNeverOpenFiles)
{
    testenv::TempTree tree;
    const QString file = tree.createFile(u"five.txt"_qs, "12345");
    const QString folder = tree.createDir(u"folder"_qs);
    makeLink("five.txt", tree(u"link"_qs));
    // "gone" is never created, so this link dangles.
    makeLink("gone", tree(u"dangling"_qs));
    const QString fifo = tree(u"pipe"_qs);
    // Mode 0600 makes the FIFO readable and writable by the owner. Nothing ever writes to it.
    ASSERT_EQ(::mkfifo(native(fifo).constData(), 0600), 0);

    const struct {
        QString path;
        qint64 size;
        bool exists;
    } cases[] = {
        {file, 5, true},
        {tree(u"link"_qs), 5, true},          // a link counts with its target's size
        {tree(u"dangling"_qs), 0, true},      // the link itself is there
        {folder, 0, true},
        {folder + u'/', 0, true},
        {fifo, 0, true},
        {tree(u"missing"_qs), -1, false},
        {QString(), -1, false},
    };
    // A FIFO opened for reading would wait for a writer: fail, do not hang.
    auto done = std::async(std::launch::async, [&] {
        // SCOPED_TRACE tags each failure with the path of its case.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path.toStdString());
            EXPECT_EQ(FileSizeOf(c.path), c.size);
            EXPECT_EQ(PathExists(c.path), c.exists);
        }
    });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // get() rethrows any exception raised inside the task.
    done.get();

    EXPECT_TRUE(PathExists(u"/"_qs));  // a volume root asks its volume
    EXPECT_TRUE(DriveReady(u"/"_qs));
    EXPECT_TRUE(DriveReady(file));
    // A relative path names no volume, so it is never ready.
    EXPECT_FALSE(DriveReady(u"relative"_qs));
}

TEST(FileFacts, IsDirectoryFollowsLinksOnDiskAndTakesTheListingOnASlowVolume)
{
    testenv::TempTree tree;
    tree.createDir(u"local/folder"_qs);
    tree.createFile(u"local/doc.txt"_qs);
    makeLink("folder", tree(u"local/to folder"_qs));
    makeLink("to folder", tree(u"local/to link to folder"_qs));
    makeLink("doc.txt", tree(u"local/to doc"_qs));
    makeLink("gone", tree(u"local/dangling"_qs));
    ASSERT_EQ(::mkfifo(native(tree(u"local/pipe"_qs)).constData(), 0600), 0);
    // On the slow volume the disk says the opposite of the listing: the
    // answer can only come from the listing if the disk was never asked.
    tree.createDir(u"share/listed as a file"_qs);
    tree.createFile(u"share/replaced by a file"_qs);
    // Every path under "share" now counts as on a slow volume for isDirectory.
    qputenv("VANTREL_SLOW_VOLUMES", tree(u"share"_qs).toUtf8());

    const struct {
        QString path;
        bool listedAsFolder;
        bool folder;
    } cases[] = {
        {tree(u"local/folder"_qs), false, true},  // on a local volume the disk decides
        {tree(u"local/folder/"_qs), false, true},
        {tree(u"local/to folder"_qs), false, true},
        {tree(u"local/to link to folder"_qs), false, true},
        {tree(u"local/doc.txt"_qs), true, false},
        {tree(u"local/to doc"_qs), true, false},
        {tree(u"local/dangling"_qs), true, false},
        {tree(u"local/pipe"_qs), true, false},
        {tree(u"local/missing"_qs), true, false},
        {QString(), true, false},
        {tree(u"share/listed as a file"_qs), false, false},
        {tree(u"share/replaced by a file"_qs), true, true},
        {tree(u"share/gone since"_qs), true, true},
        {tree(u"share"_qs), true, true},
    };
    // On local paths the listing flag is ignored: "local/folder" with false still gives true and
    // "local/doc.txt" with true gives false. Under "share" the result is the flag itself, even for
    // a missing entry or the volume root.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(isDirectory(c.path, c.listedAsFolder), c.folder);
    }
    qunsetenv("VANTREL_SLOW_VOLUMES");
}

TEST(FileFacts, FindDataSizeAndAttributes)
{
    platform::FindData data;
    // 3 << 32 plus 7 is 12884901895, which checks that the size is not cut to 32 bits.
    data.size = (qint64(3) << 32) + 7;  // beyond 32 bits
    data.name = u"a.txt"_qs;
    data.mode = S_IFREG | 0644;
    EXPECT_EQ(FindDataSize(data), (qint64(3) << 32) + 7);
    // A plain regular file with write permission maps to FILE_ATTRIBUTE_NORMAL alone.
    EXPECT_EQ(FileAttributesOf(data), FILE_ATTRIBUTE_NORMAL);

    // The leading dot gives HIDDEN, the folder gives DIRECTORY, mode 0555 has no write bit and
    // gives READONLY, and isLink gives REPARSE_POINT.
    data.name = u".hidden"_qs;
    data.mode = S_IFDIR | 0555;
    data.isFolder = true;
    data.isLink = true;
    EXPECT_EQ(FileAttributesOf(data), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY |
                                          FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_TRUE(IsReparsePoint(FileAttributesOf(data)));
}

TEST(FileFacts, ForceFoldersMakesEveryMissingLevel)
{
    testenv::TempTree tree;
    EXPECT_TRUE(ForceFolders(tree(u"a/b/c"_qs)));
    struct stat st {};
    ASSERT_EQ(::stat(native(tree(u"a/b/c"_qs)).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    // A trailing separator on an existing path still succeeds, as does the root.
    EXPECT_TRUE(ForceFolders(tree(u"a/b/c/"_qs)));  // existing: at once
    EXPECT_TRUE(ForceFolders(u"/"_qs));

    tree.createFile(u"file"_qs, "x");
    // A blocking file makes ForceFolders return false rather than raise.
    EXPECT_FALSE(ForceFolders(tree(u"file/sub"_qs)));  // a file in the way
    EXPECT_FALSE(ForceFolders(tree(u"file"_qs)));

    // Only an empty path raises, and the error carries an empty message.
    try {
        ForceFolders(QString());
        ADD_FAILURE() << "an empty path must raise";
    } catch (const EShellBrowserError& e) {
        EXPECT_TRUE(e.message().isEmpty());
    }
}

TEST(FileFacts, LongPathsBeyondTheKernelLimit)
{
    testenv::TempTree tree;
    QString deep = tree.path();
    for (int i = 0; i < 25; ++i)
        deep += u'/' + QString(200, QChar(u'a' + i));  // about 5,000 characters
    ASSERT_GT(native(deep).size(), 4096);
    EXPECT_TRUE(ForceFolders(deep));
    struct stat st {};
    EXPECT_EQ(platform::posix::statPath(native(deep), st, true), 0);
    EXPECT_TRUE(PathExists(deep));
    // An existing folder reports size 0.
    EXPECT_EQ(FileSizeOf(deep), 0);
    EXPECT_FALSE(PathExists(deep + u"/missing"_qs));

    // QDir cannot remove what the kernel cannot name in one go: remove the
    // levels bottom-up relative to their parents.
    for (QByteArray level = native(deep); level.size() > native(tree.path()).size();
         level = platform::posix::parentPath(level)) {
        platform::posix::Fd parent = platform::posix::openDirectory(platform::posix::parentPath(level));
        ASSERT_TRUE(parent);
        ASSERT_EQ(::unlinkat(parent.get(), platform::posix::lastComponent(level).constData(), AT_REMOVEDIR), 0);
    }
}

TEST(FileFacts, SystemFolders)
{
    // This build never reports WOW64, names /usr as the Windows folder and gives a temp folder
    // that ends in a separator.
    EXPECT_FALSE(RunningUnderWow64());
    EXPECT_EQ(WindowsDirectory(), u"/usr"_qs);
    EXPECT_TRUE(TempDirectory().endsWith(u'/'));
    EXPECT_TRUE(PathExists(TempDirectory()));
}
