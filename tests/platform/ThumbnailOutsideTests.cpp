// Thumbnailers other programs install: found in the folders of the
// freedesktop layout, run on the file, their picture cached for everyone;
// one that hangs or eats memory costs its file's picture only.
#include "TestEnvironment.h"
#include "ThumbnailFixtures.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/thumbnails/ExternalThumbnailer.h"
#include "platform/thumbnails/ThumbnailCache.h"
#include "platform/thumbnails/Thumbnailer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using platform::ExternalThumbnailers;
using platform::ThumbnailCache;
using platform::ThumbnailError;
using namespace thumbtest;

namespace {

// A type none of our own readers draws (Blender scenes, by name and magic).
constexpr const char* kSceneType = "application/x-blender";
const QByteArray kScene = "BLENDER-v300 scene data";

QString cacheEntry(const QString& path, const QString& folder)
{
    const QByteArray uri = ThumbnailCache::fileUri(platform::encodeFileName(path));
    return ThumbnailCache::root() + "/" + folder + "/" + QString::fromLatin1(ThumbnailCache::nameOf(uri));
}

QDateTime settled() { return QDateTime::currentDateTime().addSecs(-3600); }

class OutsideThumbnailers : public ::testing::Test {
protected:
    void SetUp() override { ExternalThumbnailers::setFolders({tree("thumbnailers")}); }
    void TearDown() override
    {
        ExternalThumbnailers::setFolders({});
        ExternalThumbnailers::setTimeLimitMs(ExternalThumbnailers::kDefaultTimeLimitMs);
        ExternalThumbnailers::setMemoryLimit(ExternalThumbnailers::kDefaultMemoryLimit);
        QDir(ThumbnailCache::root()).removeRecursively();
    }

    // Plants a thumbnailer for `types` whose program is the shell script
    // `body`; every run appends a line to runs.log first.
    void plant(const QString& name, const QStringList& types, const QByteArray& body)
    {
        const QString script = tree.createFile("bin/" + name + ".sh",
                                               "#!/bin/sh\necho run >> '" + QFile::encodeName(tree("runs.log")) + "'\n" + body);
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        tree.createFile("thumbnailers/" + name + ".thumbnailer",
                        "[Thumbnailer Entry]\nTryExec=" + QFile::encodeName(script) + "\nExec=" + QFile::encodeName(script)
                            + " %i %o %s %u\nMimeType=" + types.join(';').toUtf8() + ";\n");
    }
    int runs() const
    {
        QFile log(tree("runs.log"));
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
    }

    testenv::TempTree tree;
};

}  // namespace

TEST_F(OutsideThumbnailers, APlantedThumbnailerDrawsItsTypeAndTheCacheKeepsIt)
{
    tree.createFile("green.png", pngBytes(quadrants(300, 150)));
    plant("scenes", {kSceneType},
          "printf '%s\\n' \"$@\" > '" + QFile::encodeName(tree("args")) + "'\ncp '"
              + QFile::encodeName(tree("green.png")) + "' \"$2\"\n");
    const QString scene = tree.createFile("Site model.blend", kScene, settled());

    ThumbnailError why = ThumbnailError::Corrupt;
    const QImage thumb = platform::makeThumbnail(scene, QSize(100, 100), &why);
    ASSERT_FALSE(thumb.isNull()) << platform::thumbnailErrorText(why).toStdString();
    EXPECT_EQ(thumb.size(), QSize(100, 50));
    EXPECT_TRUE(nearColour(thumb.pixel(4, 4), Qt::red));
    EXPECT_TRUE(nearColour(thumb.pixel(96, 4), Qt::green));

    // %i the file, %o a PNG to write, %s the edge of the cache's flavour,
    // %u the file's URI as the cache names it.
    QFile args(tree("args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = args.readAll().split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QFile::encodeName(scene));
    EXPECT_TRUE(lines[1].endsWith(".png"));
    EXPECT_EQ(lines[2], "128");
    EXPECT_EQ(lines[3], ThumbnailCache::fileUri(QFile::encodeName(scene)));

    // Written to the shared cache as the standard has it, and served from
    // there: the thumbnailer is not run again.
    const QImage entry(cacheEntry(scene, "normal"));
    ASSERT_FALSE(entry.isNull());
    EXPECT_EQ(entry.size(), QSize(128, 64));
    EXPECT_EQ(entry.text("Thumb::URI").toUtf8(), ThumbnailCache::fileUri(QFile::encodeName(scene)));
    EXPECT_EQ(entry.text("Thumb::MTime").toLongLong(), QFileInfo(scene).lastModified().toSecsSinceEpoch());
    EXPECT_FALSE(platform::makeThumbnail(scene, QSize(64, 64)).isNull());
    EXPECT_EQ(runs(), 1);
}

TEST_F(OutsideThumbnailers, OurOwnReadersComeFirst)
{
    // A thumbnailer that claims PDF, text and PNG and would draw them blue.
    QImage blue(64, 64, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    tree.createFile("blue.png", pngBytes(blue));
    plant("greedy", {"application/pdf", "text/plain", "image/png", kSceneType},
          "cp '" + QFile::encodeName(tree("blue.png")) + "' \"$2\"\n");
    ThumbnailCache::setEnabled(false);
    for (const auto& [name, bytes] : {std::pair<const char*, QByteArray>{"order.pdf", pdfBytes({Qt::red})},
                                      {"notes.txt", "words\n"},
                                      {"plan.png", pngBytes(quadrants(40, 40))},
                                      {"broken.png", "not a picture"}}) {
        SCOPED_TRACE(name);
        const QImage thumb = platform::makeThumbnail(tree.createFile(name, bytes), QSize(64, 64));
        EXPECT_TRUE(thumb.isNull() || !nearColour(thumb.pixel(thumb.width() / 2, 2), Qt::blue, 20));
    }
    EXPECT_EQ(runs(), 0);
    EXPECT_FALSE(platform::makeThumbnail(tree.createFile("model.blend", kScene), QSize(64, 64)).isNull());
    EXPECT_EQ(runs(), 1);
    ThumbnailCache::setEnabled(true);
}

TEST_F(OutsideThumbnailers, AHangingThumbnailerIsKilledWithEverythingItStartedAndNotAskedAgain)
{
    // The script starts a helper and waits for it: killing the script alone
    // would leave the helper behind.
    plant("hangs", {kSceneType},
          "sleep 600 &\necho $! > '" + QFile::encodeName(tree("helper.pid")) + "'\nwait\n");
    ExternalThumbnailers::setTimeLimitMs(500);
    const QString scene = tree.createFile("stuck.blend", kScene, settled());

    ThumbnailError why = ThumbnailError::None;
    EXPECT_TRUE(platform::makeThumbnail(scene, QSize(128, 128), &why).isNull());
    EXPECT_EQ(why, ThumbnailError::TimedOut) << platform::thumbnailErrorText(why).toStdString();
    QFile pidFile(tree("helper.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t helper = pid_t(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(helper, 0);
    // Gone, or a zombie until init reaps it.
    auto ended = [helper] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(helper));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    EXPECT_TRUE(QTest::qWaitFor(ended, 5000)) << "the helper " << helper << " still runs";
    if (!ended())
        ::kill(helper, SIGKILL);

    // The failure is noted in the fail folder; until the file changes it is
    // not tried again.
    EXPECT_TRUE(QFile::exists(cacheEntry(scene, "fail/vantrelfd")));
    EXPECT_TRUE(platform::makeThumbnail(scene, QSize(128, 128), &why).isNull());
    EXPECT_EQ(why, ThumbnailError::TimedOut);
    EXPECT_EQ(runs(), 1);
}

TEST_F(OutsideThumbnailers, AThumbnailerThatEatsMemoryFailsAlone)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // It takes 2 GiB, then writes its picture: only without a limit on its
    // memory does the picture appear.
    tree.createFile("green.png", pngBytes(quadrants(40, 40)));
    plant("eats", {kSceneType},
          "exec " + QFile::encodeName(python) + " -c 'import shutil, sys; b = bytearray(2 << 30); "
              "shutil.copy(\"" + QFile::encodeName(tree("green.png")) + "\", sys.argv[1])' \"$2\"\n");
    ExternalThumbnailers::setMemoryLimit(std::int64_t(512) << 20);
    ThumbnailCache::setEnabled(false);
    ThumbnailError why = ThumbnailError::None;
    EXPECT_TRUE(platform::makeThumbnail(tree.createFile("large.blend", kScene), QSize(64, 64), &why).isNull());
    EXPECT_EQ(why, ThumbnailError::Corrupt) << platform::thumbnailErrorText(why).toStdString();
    EXPECT_EQ(runs(), 1);
    ThumbnailCache::setEnabled(true);
}

TEST(OutsideThumbnailerCommand, ExecLinesAsTheDesktopEntryRulesHaveThem)
{
    const struct {
        QString exec;
        QStringList expected;
    } cases[] = {
        {"thumb -s %s %u %o", {"thumb", "-s", "128", "file:///a%20b", "/out.png"}},
        {"thumb --in=%i", {"thumb", "--in=/a b"}},
        {"\"/opt/my thumb\" \"%i\" %%", {"/opt/my thumb", "/a b", "%"}},
        {"thumb \"a \\\"quoted\\\" \\$word\"", {"thumb", "a \"quoted\" $word"}},
        {"thumb %f %U  %i", {"thumb", "/a b"}},  // codes of other entries are dropped
        {"thumb \"unterminated", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec.toStdString());
        EXPECT_EQ(platform::thumbnailerCommand(c.exec, "/a b", "/out.png", "file:///a%20b", 128), c.expected);
    }
}
