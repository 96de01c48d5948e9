// Sparse files are copied as sparse files: only their data extents, so a
// large image with little data does not fill the destination's disk.
#include "FileOperationTestSupport.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using fotest::runOp;
using fotest::ScriptedQuestions;

namespace {

constexpr qint64 kSparseSize = 16 << 20;

struct Extent {
    qint64 offset;
    QByteArray data;
};

bool makeSparse(const QString& path, const std::vector<Extent>& extents)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::ftruncate(fd, kSparseSize) == 0;
    for (const Extent& e : extents)
        ok = ok && ::pwrite(fd, e.data.constData(), std::size_t(e.data.size()), e.offset) == e.data.size();
    return ::close(fd) == 0 && ok;
}

qint64 blocksOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) : -1;
}

bool sameDevice(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a), &sa) == 0 && ::stat(QFile::encodeName(b), &sb) == 0 && sa.st_dev == sb.st_dev;
}

}  // namespace

// Each row: where the source and the copy live, the data in a 16 MiB file,
// and whether it is one file or a folder of several (copied several at a
// time). The oracle is cp, which copies sparse files sparsely by itself:
// the copy takes no more blocks than cp's copy of the same file, and reads
// back the same bytes.
TEST(FileOperationSparse, OnlyTheDataOfASparseFileIsCopied)
{
    QTemporaryDir shm("/dev/shm/vantrel-sparse-XXXXXX");
    testenv::TempTree disk;
    const bool haveShm = shm.isValid() && !sameDevice(shm.path(), disk.path());
    struct Case {
        const char* what;
        bool sourceOnShm, copyOnShm;
        std::vector<Extent> extents;
        bool folder;
    } cases[] = {
        {"one byte in the middle, disk to disk", false, false, {{kSparseSize / 2, "x"}}, false},
        {"data at the start, hole to the end", false, false, {{0, QByteArray(8192, 'h')}}, false},
        {"hole first, data at the end", false, false, {{kSparseSize - 3, "end"}}, false},
        {"no data at all", false, false, {}, false},
        {"several extents", false, false, {{4096, "a"}, {1 << 20, QByteArray(70000, 'b')}, {12 << 20, "c"}}, false},
        {"a folder of sparse files", false, false, {{kSparseSize / 3, "f"}}, true},
        {"tmpfs to tmpfs", true, true, {{kSparseSize / 2, "x"}}, false},
        {"disk to tmpfs", false, true, {{kSparseSize / 2, "x"}, {0, "s"}}, false},
        {"tmpfs to disk", true, false, {{kSparseSize - 1, "z"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.sourceOnShm || c.copyOnShm) && !haveShm)
            continue;  // no second file system here
        const QString sourceRoot = (c.sourceOnShm ? shm.path() : disk.path()) + "/source";
        const QString copyRoot = (c.copyOnShm ? shm.path() : disk.path()) + "/copies";
        const QString cpRoot = (c.copyOnShm ? shm.path() : disk.path()) + "/cp";
        for (const QString& dir : {sourceRoot, copyRoot, cpRoot})
            ASSERT_TRUE(QDir().mkpath(dir));
        QStringList files;
        const QString item = sourceRoot + "/image";
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(item));
            for (int i = 0; i < 9; ++i)
                files << QStringLiteral("image/part%1.img").arg(i);
        } else {
            files << QStringLiteral("image");
        }
        for (const QString& f : files)
            ASSERT_TRUE(makeSparse(sourceRoot + "/" + f, c.extents));

        ScriptedQuestions q;
        const auto r = runOp(q, FileOperationKind::Copy, {item}, copyRoot);
        EXPECT_EQ(r.resultCode, 0) << (q.errors.isEmpty() ? QString() : q.errors[0].message).toStdString();
        EXPECT_EQ(q.last.bytesDone, q.last.bytesTotal);
        ASSERT_EQ(fotest::runProgram({"cp", "-r", item, cpRoot}), 0);
        for (const QString& f : files) {
            SCOPED_TRACE(f.toStdString());
            const QString ours = copyRoot + "/" + f, theirs = cpRoot + "/" + f;
            EXPECT_EQ(QFileInfo(ours).size(), kSparseSize);
            EXPECT_LE(blocksOf(ours), blocksOf(theirs)) << "cp's copy takes " << blocksOf(theirs) << " blocks";
            EXPECT_LE(blocksOf(ours), blocksOf(sourceRoot + "/" + f) + 8);
            EXPECT_LT(blocksOf(ours) * 512, kSparseSize / 4);
            EXPECT_EQ(fotest::readAll(ours), fotest::readAll(sourceRoot + "/" + f));
        }
        for (const QString& dir : {sourceRoot, copyRoot, cpRoot})
            testenv::removeTree(dir);
    }
}

// A copy holds what read gives, never zeros read did not give. Each row
// is a source whose size says more than it holds when it is copied: a
// sparse file truncated while it is copied (its old size must not come
// back as zeros), and a sysfs file (4096 bytes reported, a few read).
TEST(FileOperationSparse, ACopyHoldsWhatReadGivesNotTheReportedSize)
{
    testenv::TempTree t;
    // Sparse, so its data goes extent by extent up to the size seen first.
    ASSERT_TRUE(makeSparse(t("shrinking"), {{0, QByteArray(1 << 20, 's')}, {8 << 20, QByteArray(4096, 'e')}}));
    QString sysfs;
    for (const char* candidate : {"/sys/devices/system/cpu/online", "/sys/devices/system/cpu/possible",
                                  "/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state"}) {
        const QFileInfo info(QString::fromLatin1(candidate));
        if (info.isReadable() && info.size() > fotest::readAll(info.filePath()).size()) {
            sysfs = info.filePath();
            break;
        }
    }
    const struct {
        QString source;
        qint64 truncateTo;  // during the copy; -1: not changed
    } cases[] = {
        {t("shrinking"), 512 * 1024},
        {sysfs, -1},
    };
    for (const auto& c : cases) {
        if (c.source.isEmpty())
            continue;  // no sysfs file that says more than it holds here
        SCOPED_TRACE(c.source.toStdString());
        testenv::removeTree(t("copy"));
        ScriptedQuestions q;
        FileOperationEngine engine(q);
        engine.setBlockSize(64 * 1024);
        engine.setProgressIntervalMs(0);
        bool truncated = false;
        q.onProgress = [&](const FileOperationProgress& p) {
            if (c.truncateTo < 0 || truncated || p.bytesDone == 0)
                return;
            truncated = ::truncate(QFile::encodeName(c.source).constData(), c.truncateTo) == 0;
        };
        const auto r = engine.run({FileOperationKind::Copy, {c.source}, t("copy"), {}});
        EXPECT_EQ(r.resultCode, 0) << (q.errors.isEmpty() ? QString() : q.errors[0].message).toStdString();
        if (c.truncateTo >= 0) {
            EXPECT_TRUE(truncated);
        }
        const QString copy = t("copy/" + QFileInfo(c.source).fileName());
        const QByteArray expected = fotest::readAll(c.source);
        EXPECT_EQ(QFileInfo(copy).size(), expected.size());
        EXPECT_TRUE(fotest::readAll(copy) == expected);
    }
}
