// The facts of the Properties window and its two changes, permissions and
// group, as the owner and as a user who may not (root ignores modes: the
// refused cases run in a child process as uid 65534).
#include "TestEnvironment.h"

#include "platform/posix/FileFacts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

constexpr uid_t kNobody = 65534;

struct ChildAnswer {
    int error = -1;
    QByteArray message;
};

// Runs `change` as uid/gid 65534 in a child process; its errno and message
// come back through a pipe.
template <class Change>
ChildAnswer asNobody(Change change)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        int error = EPERM;
        QString message;
        if (::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0
            && ::setresuid(kNobody, kNobody, kNobody) == 0)
            error = change(&message);
        const QByteArray text = QByteArray::number(error) + '\n' + message.toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(fds[1], text.constData(), std::size_t(text.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray text;
    char buffer[1024];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const int newline = text.indexOf('\n');
    if (newline < 0)
        return {};
    return {text.left(newline).toInt(), text.mid(newline + 1)};
}

mode_t modeOf(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

TEST(FileFactsTest, PermissionsAndGroupChangeForTheOwnerOnlyAndARefusalNamesTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand a file to uid 65534";
    // Below /tmp, not the private home: uid 65534 must be able to reach it.
    testenv::TempTree tree;
    QTemporaryDir reachable(QStringLiteral("/tmp/vantrel-facts-XXXXXX"));
    ASSERT_TRUE(reachable.isValid());
    ::chmod(QFile::encodeName(reachable.path()).constData(), 0755);
    auto inReachable = [&](const char* name) {
        const QByteArray path = QFile::encodeName(reachable.path()) + '/' + name;
        QFile file(QFile::decodeName(path));
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return path;
    };
    const QByteArray theirs = inReachable("theirs.txt");
    const QByteArray mine = inReachable("mine.txt");
    ::chmod(theirs.constData(), 0644);
    ::chmod(mine.constData(), 0644);
    ASSERT_EQ(::chown(mine.constData(), kNobody, kNobody), 0);

    // The owner may; a stranger is refused and told which file and why.
    const ChildAnswer allowed = asNobody([&](QString* message) { return changePermissions(mine, 0600, message); });
    EXPECT_EQ(allowed.error, 0) << allowed.message.constData();
    EXPECT_EQ(modeOf(mine), 0600u);
    const ChildAnswer refused = asNobody([&](QString* message) { return changePermissions(theirs, 0666, message); });
    EXPECT_EQ(refused.error, EPERM);
    EXPECT_EQ(modeOf(theirs), 0644u);
    EXPECT_TRUE(refused.message.contains("theirs.txt")) << refused.message.constData();
    EXPECT_TRUE(refused.message.contains(std::strerror(EPERM))) << refused.message.constData();

    // A group the user is not in is refused even on the user's own file.
    const ChildAnswer foreignGroup = asNobody([&](QString* message) { return changeGroup(mine, 0, message); });
    EXPECT_EQ(foreignGroup.error, EPERM);
    EXPECT_TRUE(foreignGroup.message.startsWith("The group of")) << foreignGroup.message.constData();
    struct stat st {};
    ASSERT_EQ(::stat(mine.constData(), &st), 0);
    EXPECT_EQ(st.st_gid, kNobody);

    // The facts say who owns it and what it may be changed by.
    const FileFacts facts = readFileFacts(mine);
    EXPECT_EQ(facts.error, 0);
    EXPECT_EQ(facts.owner, kNobody);
    EXPECT_EQ(facts.permissions, 0600u);
    EXPECT_FALSE(facts.isFolder);
    EXPECT_TRUE(facts.folderWritable);
    EXPECT_TRUE(facts.modified.isValid());
    EXPECT_EQ(readFileFacts(QFile::encodeName(tree("gone"))).error, ENOENT);
}

}  // namespace
