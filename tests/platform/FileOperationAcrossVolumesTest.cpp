// A move to another volume is a copy and a removal. The removal takes only
// what was copied, as it was copied; and the copy keeps what mv keeps
// (extended attributes, ACLs, and for root the owner with the set-id
// bits). A tmpfs (/dev/shm) against the test's temporary folder gives two
// volumes.
#include "FileOperationTestSupport.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;
using fotest::readAll;
using fotest::ScriptedQuestions;
using fotest::treeOf;

namespace {

bool onOtherFileSystem(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a), &sa) == 0 && ::stat(QFile::encodeName(b), &sb) == 0 && sa.st_dev != sb.st_dev;
}

QByteArray attribute(const QString& path, const char* name)
{
    char value[1024];
    const ssize_t n = ::lgetxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
    return n < 0 ? QByteArray("<none>") : QByteArray(value, n);
}

bool setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    return ::lsetxattr(QFile::encodeName(path).constData(), name, value.constData(), std::size_t(value.size()), 0) == 0;
}

// A POSIX ACL as the kernel stores it in system.posix_acl_*: owner rw,
// user 65534 r, group r, mask r, others nothing.
QByteArray aclGivingNobodyRead()
{
    QByteArray blob;
    const auto put32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) blob.append(char((v >> (8 * i)) & 0xff)); };
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        blob.append(char(tag & 0xff)).append(char(tag >> 8)).append(char(perm & 0xff)).append(char(perm >> 8));
        put32(id);
    };
    put32(2);  // version
    entry(0x01, 6, quint32(-1));  // user::rw-
    entry(0x02, 4, 65534);        // user:65534:r--
    entry(0x04, 4, quint32(-1));  // group::r--
    entry(0x10, 4, quint32(-1));  // mask::r--
    entry(0x20, 0, quint32(-1));  // other::---
    return blob;
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

}  // namespace

// Each row changes the source after its copy is complete and before the
// source is removed - what another program may do meanwhile. What changed
// stays, with the question naming it; the rest of the source goes, and
// the copy is whole.
TEST(FileOperationAcrossVolumes, AMoveRemovesOnlyWhatItCopied)
{
    const struct {
        const char* change;
        QStringList srcAfter;  // empty: the source is gone
        const char* named;     // the kept path the question names, relative
    } cases[] = {
        {"nothing", {}, nullptr},
        {"a file renamed over a.txt", {"a.txt"}, "src/a.txt"},
        {"data appended to a.txt", {"a.txt"}, "src/a.txt"},
        {"a file made in the folder", {"new.txt"}, "src"},
        {"a file made in sub", {"sub/", "sub/new.txt"}, "src/sub"},
    };
    for (const auto& c : cases) {
        QTemporaryDir shm("/dev/shm/vantrel-moved-XXXXXX");
        testenv::TempTree t;
        if (!shm.isValid() || !onOtherFileSystem(shm.path(), t.path()))
            GTEST_SKIP() << "no second file system: /dev/shm is missing or on the temp folder's device";
        t.createFile("src/a.txt", "A");
        t.createFile("src/b.txt", "B");
        t.createFile("src/sub/c.txt", "C");
        const QString change = c.change;

        ScriptedQuestions q;
        FileOperationEngine engine(q);
        engine.setProgressIntervalMs(0);
        bool changed = false;
        q.onProgress = [&](const FileOperationProgress& p) {
            if (changed || p.current != t("src"))
                return;  // the folder is reported done once its copy is whole
            changed = true;
            if (change == "a file renamed over a.txt") {
                t.createFile("other.txt", "their a");
                ::rename(QFile::encodeName(t("other.txt")), QFile::encodeName(t("src/a.txt")));
            } else if (change == "data appended to a.txt") {
                QFile f(t("src/a.txt"));
                if (f.open(QIODevice::Append))
                    f.write(" and more");
            } else if (change == "a file made in the folder") {
                t.createFile("src/new.txt", "new");
            } else if (change == "a file made in sub") {
                t.createFile("src/sub/new.txt", "new");
            }
        };
        const auto r = engine.run({FileOperationKind::Move, {t("src")}, shm.path(), {}});
        const std::string what = c.change;
        EXPECT_TRUE(changed) << what;
        EXPECT_EQ(treeOf(shm.path() + "/src"), (QStringList{"a.txt", "b.txt", "sub/", "sub/c.txt"})) << what;
        EXPECT_EQ(readAll(shm.path() + "/src/a.txt"), "A") << what;
        if (!c.named) {
            EXPECT_EQ(r.resultCode, 0) << what;
            EXPECT_TRUE(q.errors.isEmpty()) << what;
            EXPECT_FALSE(QFileInfo::exists(t("src"))) << what;
            continue;
        }
        EXPECT_EQ(treeOf(t("src")), c.srcAfter) << what;
        EXPECT_NE(r.resultCode, 0) << what;
        ASSERT_EQ(q.errors.size(), 1) << what;
        EXPECT_TRUE(q.errors[0].message.contains("\"" + t(c.named) + "\"")) << what << ": "
                                                                           << q.errors[0].message.toStdString();
        EXPECT_TRUE(r.failed.contains(t(c.named))) << what;
    }
}

// cp -a, mv and gio keep extended attributes and ACLs; mv as root keeps
// the owner and with it the set-uid and set-gid bits. A plain copy keeps
// the attributes too, but belongs to whoever copies.
TEST(FileOperationAcrossVolumes, ExtendedAttributesOwnersAndSetIdBitsAreKept)
{
    QTemporaryDir shm("/dev/shm/vantrel-meta-XXXXXX");
    testenv::TempTree t;
    if (!shm.isValid() || !onOtherFileSystem(shm.path(), t.path()))
        GTEST_SKIP() << "no second file system: /dev/shm is missing or on the temp folder's device";
    t.createFile("src/tool", "#!/bin/sh\n");
    t.createFile("src/folder/inner.txt", "inner");
    ASSERT_EQ(::symlink("tool", QFile::encodeName(t("src/link")).constData()), 0);
    const QByteArray acl = aclGivingNobodyRead();
    if (!setAttribute(t("src/tool"), "user.note", "keep me"))
        GTEST_SKIP() << "the temporary folder's file system has no user extended attributes";
    ASSERT_TRUE(setAttribute(t("src/folder"), "user.note", "folder note"));
    ASSERT_TRUE(setAttribute(t("src/folder/inner.txt"), "system.posix_acl_access", acl));
    ASSERT_TRUE(setAttribute(t("src/folder"), "system.posix_acl_default", acl));
    const bool root = fotest::runningAsRoot();
    if (root) {
        for (const char* path : {"src/tool", "src/folder", "src/link"})
            ASSERT_EQ(::lchown(QFile::encodeName(t(path)).constData(), 65534, 65534), 0) << path;
    }
    // After the owner: a change of owner clears set-id bits.
    ASSERT_EQ(::chmod(QFile::encodeName(t("src/tool")).constData(), 06755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(t("src/folder")).constData(), 02770), 0);
    const QByteArray innerAcl = attribute(t("src/folder/inner.txt"), "system.posix_acl_access");

    const auto checkAttributes = [&](const QString& root, const std::string& what) {
        EXPECT_EQ(attribute(root + "/tool", "user.note"), "keep me") << what;
        EXPECT_EQ(attribute(root + "/folder", "user.note"), "folder note") << what;
        EXPECT_EQ(attribute(root + "/folder/inner.txt", "system.posix_acl_access"), innerAcl) << what;
        EXPECT_EQ(attribute(root + "/folder", "system.posix_acl_default"), acl) << what;
    };

    ScriptedQuestions copyQ;
    const auto copied = fotest::runOp(copyQ, FileOperationKind::Copy, {t("src")}, t("copy"));
    ASSERT_EQ(copied.resultCode, 0) << (copyQ.errors.isEmpty() ? std::string() : copyQ.errors[0].message.toStdString());
    checkAttributes(t("copy/src"), "copy");
    EXPECT_EQ(statOf(t("copy/src/tool")).st_mode & 07777, 0755u);  // the copier's, set-id bits dropped
    EXPECT_EQ(statOf(t("copy/src/tool")).st_uid, ::geteuid());

    ScriptedQuestions moveQ;
    const auto moved = fotest::runOp(moveQ, FileOperationKind::Move, {t("src")}, shm.path());
    ASSERT_EQ(moved.resultCode, 0) << (moveQ.errors.isEmpty() ? std::string() : moveQ.errors[0].message.toStdString());
    const QString there = shm.path() + "/src";
    checkAttributes(there, "move");
    EXPECT_EQ(statOf(there + "/tool").st_mode & 07777, root ? 06755u : 0755u);
    EXPECT_EQ(statOf(there + "/folder").st_mode & 07777, root ? 02770u : 0770u);
    if (root) {
        for (const char* path : {"/tool", "/folder", "/link"}) {
            EXPECT_EQ(statOf(there + path).st_uid, 65534u) << path;
            EXPECT_EQ(statOf(there + path).st_gid, 65534u) << path;
        }
    }
}
