// The one directory reader every listing goes through: it must hand over
// each entry once with its exact bytes, tell an end from a failure, and
// report why an open failed.
#include "TestEnvironment.h"

#include "platform/posix/DirectoryReader.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using platform::DirectoryEntry;
using platform::DirectoryReader;
using platform::posix::Fd;

namespace {

QByteArray bytesOf(const QString& path) { return QFile::encodeName(path); }

// Makes a file by its raw bytes (names that are not UTF-8 cannot go
// through Qt's own file calls).
void makeFile(int dirFd, const QByteArray& name)
{
    const int fd = ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name.toStdString();
    ::close(fd);
}

std::multiset<QByteArray> readAll(DirectoryReader& reader)
{
    std::multiset<QByteArray> names;
    while (const DirectoryEntry* entry = reader.next()) {
        EXPECT_EQ(entry->nameSize, qsizetype(std::strlen(entry->name)));
        names.insert(entry->nameBytes());
    }
    return names;
}

// The effective user is 65534 while this lives: root reads any folder, so
// an unreadable one is only unreadable to someone else.
class AsNormalUser {
public:
    AsNormalUser()
    {
        if (::geteuid() != 0 || ::setegid(kNobody) != 0)
            return;
        m_switched = ::seteuid(kNobody) == 0;
        if (!m_switched)
            restoreGroup();
    }
    ~AsNormalUser()
    {
        if (!m_switched)
            return;
        [[maybe_unused]] const int user = ::seteuid(0);
        restoreGroup();
    }
    AsNormalUser(const AsNormalUser&) = delete;
    AsNormalUser& operator=(const AsNormalUser&) = delete;
    bool active() const { return m_switched || ::geteuid() != 0; }

private:
    static constexpr uid_t kNobody = 65534;
    void restoreGroup() const { [[maybe_unused]] const int group = ::setegid(m_group); }
    const gid_t m_group = ::getegid();
    bool m_switched = false;
};

}  // namespace

TEST(DirectoryReaderTest, HandsOverEveryNameOnceAsItsBytes)
{
    std::vector<QByteArray> many;
    for (int i = 0; i < 3000; ++i)  // far more than one kernel read returns
        many.push_back("entry-with-a-longish-name-" + QByteArray::number(i));
    const std::map<std::string, std::vector<QByteArray>> cases = {
        {"empty", {}},
        {"dots that are real names", {"...", "..x", ".x", ".hidden"}},
        {"not UTF-8", {"a\xff\xfe" "b", "caf\xc3\xa9", "\xc3(", "\x80", "x\x01y"}},
        {"many", many},
    };
    for (const auto& [label, names] : cases) {
        SCOPED_TRACE(label);
        testenv::TempTree tree;
        const Fd dirFd(::open(bytesOf(tree.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(dirFd);
        for (const QByteArray& name : names)
            makeFile(dirFd.get(), name);

        DirectoryReader reader(bytesOf(tree.path()));
        ASSERT_TRUE(reader.isOpen());
        EXPECT_EQ(readAll(reader), std::multiset<QByteArray>(names.begin(), names.end()));
        EXPECT_EQ(reader.error(), 0);
        EXPECT_EQ(reader.next(), nullptr);  // and stays at the end
        EXPECT_EQ(reader.error(), 0);
    }
}

TEST(DirectoryReaderTest, ReportsTheEntryTypeAndItsDescriptorServesAtCalls)
{
    testenv::TempTree tree;
    tree.createFile("file", "x");
    tree.createDir("folder");
    ASSERT_EQ(::symlink("folder", bytesOf(tree("link")).constData()), 0);
    ASSERT_EQ(::mkfifo(bytesOf(tree("fifo")).constData(), 0600), 0);
    const std::map<QByteArray, unsigned char> expected = {
        {"file", DT_REG}, {"folder", DT_DIR}, {"link", DT_LNK}, {"fifo", DT_FIFO}};

    DirectoryReader reader(bytesOf(tree.path()));
    ASSERT_TRUE(reader.isOpen());
    std::map<QByteArray, unsigned char> seen;
    while (const DirectoryEntry* entry = reader.next()) {
        // A file system may not say (DT_UNKNOWN); the caller then asks fstatat.
        struct stat st;
        ASSERT_EQ(::fstatat(reader.fd(), entry->name, &st, AT_SYMLINK_NOFOLLOW), 0) << entry->name;
        EXPECT_TRUE(entry->type == DT_UNKNOWN || entry->type == IFTODT(st.st_mode)) << entry->name;
        seen[entry->nameBytes()] = IFTODT(st.st_mode);
    }
    EXPECT_EQ(seen, expected);
}

TEST(DirectoryReaderTest, AFailedOpenSaysWhy)
{
    testenv::TempTree tree;
    tree.createFile("folder/inside", "x");
    tree.createFile("file", "x");
    ASSERT_EQ(::symlink("folder", bytesOf(tree("link")).constData()), 0);
    const Fd treeFd(::open(bytesOf(tree.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(treeFd);
    const int at = treeFd.get();
    const auto refused = DirectoryReader::Links::Refuse;

    struct Case {
        const char* label;
        DirectoryReader reader;
        int error;  // 0: opens and lists "inside"
    };
    Case cases[] = {
        {"path", DirectoryReader(bytesOf(tree("folder"))), 0},
        {"missing path", DirectoryReader(bytesOf(tree("missing"))), ENOENT},
        {"a file's path", DirectoryReader(bytesOf(tree("file"))), ENOTDIR},
        {"empty path", DirectoryReader(QByteArray()), ENOENT},
        {"relative", DirectoryReader(at, "folder", refused), 0},
        {"relative, missing", DirectoryReader(at, "missing"), ENOENT},
        {"relative link, followed", DirectoryReader(at, "link"), 0},
        // O_NOFOLLOW refuses the link: ELOOP, or ENOTDIR as O_DIRECTORY sees it.
        {"relative link, refused", DirectoryReader(at, "link", refused), ENOTDIR},
        {"adopted", DirectoryReader(Fd(::openat(at, "folder", O_RDONLY | O_DIRECTORY))), 0},
        {"adopted after a failed open", DirectoryReader(Fd(::openat(at, "missing", O_RDONLY))), ENOENT},
        {"adopted file", DirectoryReader(Fd(::openat(at, "file", O_RDONLY))), ENOTDIR},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.error == ENOTDIR && !c.reader.isOpen() && c.reader.error() == ELOOP)
            c.error = ELOOP;
        EXPECT_EQ(c.reader.isOpen(), c.error == 0);
        EXPECT_EQ(c.reader.error(), c.error);
        if (c.error == 0) {
            EXPECT_GE(c.reader.fd(), 0);
            EXPECT_EQ(readAll(c.reader), std::multiset<QByteArray>{"inside"});
        } else {
            EXPECT_EQ(c.reader.fd(), -1);
            EXPECT_EQ(c.reader.next(), nullptr);
        }
    }
}

TEST(DirectoryReaderTest, AnUnreadableFolderIsRefusedToANormalUser)
{
    testenv::TempTree tree;
    tree.createFile("locked/inside", "x");
    tree.createFile("open/inside", "x");
    // Only the folder itself locks the user out: the way to it stays open.
    ASSERT_EQ(::chmod(bytesOf(tree.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(bytesOf(tree("open")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(bytesOf(tree("locked")).constData(), 0), 0);
    const Fd treeFd(::open(bytesOf(tree.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(treeFd);

    const AsNormalUser user;
    if (!user.active())
        GTEST_SKIP() << "cannot act as a normal user";
    DirectoryReader readable(treeFd.get(), "open");
    DirectoryReader locked(treeFd.get(), "locked");
    EXPECT_TRUE(readable.isOpen());
    EXPECT_EQ(readAll(readable), std::multiset<QByteArray>{"inside"});
    EXPECT_FALSE(locked.isOpen());
    EXPECT_EQ(locked.error(), EACCES);
}

TEST(DirectoryReaderTest, AVanishedFolderEndsAndAFailedReadIsNoEnd)
{
    testenv::TempTree tree;
    tree.createDir("gone");
    tree.createDir("kept/sub");

    // Removed while open: the kernel lists it as empty, a clean end.
    DirectoryReader vanished(bytesOf(tree("gone")));
    ASSERT_TRUE(vanished.isOpen());
    ASSERT_EQ(::rmdir(bytesOf(tree("gone")).constData()), 0);
    EXPECT_EQ(vanished.next(), nullptr);
    EXPECT_EQ(vanished.error(), 0);

    // A descriptor that names the folder but cannot read it (O_PATH): the
    // stream opens, and its first read fails. That must not look like an
    // empty folder.
    DirectoryReader unreadable(Fd(::open(bytesOf(tree("kept")).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)));
    ASSERT_TRUE(unreadable.isOpen());
    EXPECT_EQ(unreadable.next(), nullptr);
    EXPECT_EQ(unreadable.error(), EBADF);
    EXPECT_EQ(unreadable.next(), nullptr);  // and still says why
    EXPECT_EQ(unreadable.error(), EBADF);
}
