#include "FileOperationTestSupport.h"

#include "platform/fileops/Trash.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using fotest::readRaw;
using fotest::runOp;
using fotest::ScriptedQuestions;

namespace {

// 40 levels of 120-byte names: 4,800 bytes of path below the tree's top,
// more than the kernel takes in one path, so the tree is made and read
// with openat, one level at a time.
constexpr int kLevels = 40;

QByteArray levelName(int level) { return QByteArray(116, 'd') + QByteArray::number(1000 + level); }

QByteArray deepPath(const QByteArray& top)
{
    QByteArray path = top;
    for (int i = 0; i < kLevels; ++i)
        path += "/" + levelName(i);
    return path;
}

bool writeAt(int dir, const char* name, const QByteArray& data)
{
    const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, data.constData(), std::size_t(data.size())) == data.size();
    return ::close(fd) == 0 && ok;
}

QByteArray readAt(int dir, const char* name)
{
    const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n < 0 ? "<unreadable>" : QByteArray(buffer, int(n));
}

// top/ holds "top.txt" and the chain of levels; the bottom level holds
// "bottom.txt" and a link to it. 13 small files in the middle level make
// it a folder whose files are copied several at a time.
void makeDeepTree(const QByteArray& top)
{
    ASSERT_EQ(::mkdir(top.constData(), 0755), 0);
    int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(writeAt(fd, "top.txt", "top"));
    for (int i = 0; i < kLevels; ++i) {
        if (i == kLevels / 2) {
            for (int f = 0; f < 13; ++f)
                ASSERT_TRUE(writeAt(fd, ("m" + QByteArray::number(f)).constData(), QByteArray(100 + f, 'm')));
        }
        ASSERT_EQ(::mkdirat(fd, levelName(i).constData(), 0755), 0);
        const int next = ::openat(fd, levelName(i).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    ASSERT_TRUE(writeAt(fd, "bottom.txt", "bottom"));
    ASSERT_EQ(::symlinkat("bottom.txt", fd, "link"), 0);
    ::close(fd);
}

// Level by level: every name (hidden ones too, so a leftover temporary
// shows) with the size of files; at the bottom the file's contents and the
// link's target. Empty when `top` is missing.
QByteArrayList describeDeepTree(const QByteArray& top)
{
    QByteArrayList out;
    int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0) {
        QByteArrayList names;
        DIR* dir = ::fdopendir(::dup(fd));
        while (dirent* entry = dir ? ::readdir(dir) : nullptr) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            struct stat st;
            ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW);
            names << name + (S_ISREG(st.st_mode) ? ":" + QByteArray::number(qint64(st.st_size)) : QByteArray());
        }
        if (dir)
            ::closedir(dir);
        std::sort(names.begin(), names.end());
        out << names.join(' ');
        const int next = ::openat(fd, levelName(int(out.size()) - 1).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (next < 0) {
            out << readAt(fd, "bottom.txt");
            char target[64] = {};
            out << QByteArray(target, int(std::max<ssize_t>(0, ::readlinkat(fd, "link", target, sizeof target))));
        }
        ::close(fd);
        fd = next;
    }
    return out;
}

}  // namespace

TEST(FileOperationDeepTree, CopyMoveAndDeleteWorkBeyondPathMax)
{
    testenv::TempTree t;
    const QByteArray top = encodeFileName(t("deep"));
    makeDeepTree(top);
    ASSERT_GT(deepPath(top).size(), PATH_MAX);
    const QByteArrayList original = describeDeepTree(top);
    ASSERT_EQ(original.size(), kLevels + 3);

    ScriptedQuestions copyQ;
    t.createDir("copies");
    const auto copied = runOp(copyQ, FileOperationKind::Copy, {t("deep")}, t("copies"));
    EXPECT_EQ(copied.resultCode, 0);
    EXPECT_TRUE(copyQ.errors.isEmpty()) << qPrintable(copyQ.errors.value(0).message);
    EXPECT_EQ(describeDeepTree(top + "/../copies/deep"), original);
    EXPECT_EQ(copyQ.last.bytesDone, copyQ.last.bytesTotal);

    // Onto another file system a move is a copy and a removal of the whole
    // deep source; on the same one it is a rename.
    QTemporaryDir shm("/dev/shm/vantrel-deep-XXXXXX");
    const QString movedTo = shm.isValid() ? shm.path() : t("moved");
    t.createDir("moved");
    ScriptedQuestions moveQ;
    const auto moved = runOp(moveQ, FileOperationKind::Move, {t("copies/deep")}, movedTo);
    EXPECT_EQ(moved.resultCode, 0);
    EXPECT_TRUE(moveQ.errors.isEmpty()) << qPrintable(moveQ.errors.value(0).message);
    EXPECT_EQ(describeDeepTree(encodeFileName(movedTo) + "/deep"), original);
    EXPECT_TRUE(describeDeepTree(top + "/../copies/deep").isEmpty());

    ScriptedQuestions deleteQ;
    const auto deleted = runOp(deleteQ, FileOperationKind::Delete, {movedTo + "/deep"}, {});
    EXPECT_EQ(deleted.resultCode, 0);
    EXPECT_TRUE(describeDeepTree(encodeFileName(movedTo) + "/deep").isEmpty());
    EXPECT_EQ(describeDeepTree(top), original);
}

TEST(FileOperationDeepTree, FilesGoIntoAndComeOutOfAFolderBeyondPathMax)
{
    testenv::TempTree t;
    const QByteArray top = encodeFileName(t("deep"));
    makeDeepTree(top);
    t.createFile("new.txt", "new");
    const QString bottom = decodeFileName(deepPath(top));

    ScriptedQuestions q;
    auto r = runOp(q, FileOperationKind::Copy, {t("new.txt"), bottom + "/bottom.txt"}, bottom);
    EXPECT_EQ(r.resultCode, 0);
    // The second source is already there: it is copied beside itself.
    EXPECT_EQ(r.created, (QStringList{bottom + "/new.txt", bottom + "/bottom (2).txt"}));
    EXPECT_EQ(describeDeepTree(top).value(kLevels), "bottom (2).txt:6 bottom.txt:6 link new.txt:3");

    r = runOp(q, FileOperationKind::Rename, {bottom + "/new.txt"}, QStringLiteral("renamed.txt"));
    EXPECT_EQ(r.resultCode, 0);
    r = runOp(q, FileOperationKind::Move, {bottom + "/renamed.txt"}, t.path());
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_EQ(fotest::readAll(t("renamed.txt")), "new");
    EXPECT_EQ(describeDeepTree(top).value(kLevels), "bottom (2).txt:6 bottom.txt:6 link");
    EXPECT_TRUE(q.errors.isEmpty()) << qPrintable(q.errors.value(0).message);
}

// Into the trash and back out beyond PATH_MAX: a deep file and a deep
// folder go to the home trash, and come back to their places, also when the
// folders above them have to be made again.
TEST(FileOperationDeepTree, TrashAndRestoreWorkBeyondPathMax)
{
    testenv::TempTree t;
    const QByteArray top = encodeFileName(t("deep"));
    makeDeepTree(top);
    const QByteArrayList original = describeDeepTree(top);
    constexpr int kFolderLevel = kLevels - 5;
    QByteArray folder = top;
    for (int i = 0; i <= kFolderLevel; ++i)
        folder += "/" + levelName(i);
    ASSERT_GT(folder.size(), PATH_MAX);
    const QByteArray file = deepPath(top) + "/bottom.txt";
    const QByteArray trash =
        encodeFileName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + "/Trash";

    // The file directly, the folder the way "delete to the trash" does it.
    QByteArray fileEntry;
    ASSERT_EQ(moveToTrash(file, &fileEntry), 0);
    ScriptedQuestions q;
    FileOperationFlags toTrash;
    toTrash.toTrash = true;
    const auto r = runOp(q, FileOperationKind::Delete, {decodeFileName(folder)}, {}, toTrash);
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_TRUE(q.errors.isEmpty()) << qPrintable(q.errors.value(0).message);
    const QByteArray folderEntry = trash + "/files/" + levelName(kFolderLevel);
    QByteArray bottomInEntry = folderEntry;
    for (int i = kFolderLevel + 1; i < kLevels; ++i)
        bottomInEntry += "/" + levelName(i);
    bottomInEntry += "/bottom.txt";
    ASSERT_EQ(original.value(kFolderLevel), levelName(kFolderLevel));
    EXPECT_EQ(describeDeepTree(top).value(kFolderLevel), "");
    EXPECT_FALSE(fotest::existsRaw(bottomInEntry));  // the file went first
    EXPECT_EQ(fileEntry, trash + "/files/bottom.txt");
    EXPECT_TRUE(readRaw(trash + "/info/bottom.txt.trashinfo").contains("\nPath=" + file.toPercentEncoding("/") + "\n"));
    EXPECT_EQ(readTrashInfo(folderEntry).originalPath, decodeFileName(folder));

    // The file first: the folders above it are made again; then the folder
    // finds its place taken and stays in the trash.
    EXPECT_EQ(restoreFromTrash(fileEntry), 0);
    EXPECT_EQ(describeDeepTree(top).value(kLevels), "bottom.txt:6");
    EXPECT_EQ(describeDeepTree(top).value(kLevels + 1), "bottom");
    EXPECT_EQ(restoreFromTrash(folderEntry), EEXIST);
    EXPECT_TRUE(fotest::existsRaw(posix::parentPath(bottomInEntry) + "/link"));

    // Cleared again, both come back as they were.
    ASSERT_EQ(moveToTrash(file, &fileEntry), 0);
    ScriptedQuestions erase;
    EXPECT_EQ(runOp(erase, FileOperationKind::Delete, {decodeFileName(folder)}, {}).resultCode, 0);
    EXPECT_EQ(restoreFromTrash(folderEntry), 0);
    EXPECT_EQ(restoreFromTrash(fileEntry), 0);
    EXPECT_EQ(describeDeepTree(top), original);
    EXPECT_FALSE(fotest::existsRaw(trash + "/info/bottom.txt.trashinfo"));
}
