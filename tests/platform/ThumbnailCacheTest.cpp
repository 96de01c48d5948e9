// The shared freedesktop thumbnail cache: names, reuse of what other
// programs made, remaking a stale one, failure notes, and what is never
// cached.
#include "platform/posix/FileNameCodec.h"
#include "platform/thumbnails/ThumbnailCache.h"
#include "platform/thumbnails/Thumbnailer.h"

#include "TestEnvironment.h"
#include "ThumbnailFixtures.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace platform;
using thumbtest::pngBytes;

namespace {

// An hour old: settled, so the cache takes it.
QDateTime settledTime() { return QDateTime::currentDateTime().addSecs(-3600); }

QString entryOf(const QString& path, const QString& folder)
{
    const QByteArray uri = ThumbnailCache::fileUri(encodeFileName(path));
    return ThumbnailCache::root() + "/" + folder + "/" + QString::fromLatin1(ThumbnailCache::nameOf(uri));
}

class ThumbnailCacheTest : public ::testing::Test {
protected:
    void TearDown() override { QDir(ThumbnailCache::root()).removeRecursively(); }
    testenv::TempTree tree;
};

}  // namespace

TEST(ThumbnailCacheNames, FollowTheStandardsUriAndDigest)
{
    // The example of the Thumbnail Managing Standard itself.
    EXPECT_EQ(ThumbnailCache::nameOf("file:///home/jens/photos/me.png"),
              QByteArray("c6ee772d9e49320e97ec29a7eb5b1697.png"));
    const struct {
        QByteArray path;
        QByteArray uri;
    } cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
        {"/a b/Delivery (turned).jpg", "file:///a%20b/Delivery%20(turned).jpg"},
        {"/x/#1;?%[]^`{|}\"<>\\", "file:///x/%231%3B%3F%25%5B%5D%5E%60%7B%7C%7D%22%3C%3E%5C"},
        {"/x/~a-b_c.d!$&'*+,=:@", "file:///x/~a-b_c.d!$&'*+,=:@"},
        {"/caf\xc3\xa9/caf\xe9", "file:///caf%C3%A9/caf%E9"},  // UTF-8 and a byte that is not
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailCache::fileUri(c.path), c.uri) << c.path.constData();
    const struct {
        int edge, flavour;
    } sizes[] = {{96, 128}, {128, 128}, {129, 256}, {300, 512}, {1024, 1024}, {1025, 0}};
    for (const auto& s : sizes)
        EXPECT_EQ(ThumbnailCache::flavourEdge(QSize(s.edge, s.edge / 2)), s.flavour) << s.edge;
}

TEST_F(ThumbnailCacheTest, StoresAtTheFlavourSizeAndServesWhatIsThere)
{
    // One moment for the whole test: its seconds are compared.
    const QDateTime then = settledTime();
    const QString photo = tree.createFile("Site photo.png", pngBytes(thumbtest::quadrants(800, 600)), then);
    const QImage first = makeThumbnail(photo, QSize(96, 96));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(96, 72));

    const QString entry = entryOf(photo, "normal");
    QImage stored;
    ASSERT_TRUE(QImageReader(entry).read(&stored)) << entry.toStdString();
    EXPECT_EQ(stored.size(), QSize(128, 96));
    EXPECT_EQ(stored.text("Thumb::URI").toUtf8(), ThumbnailCache::fileUri(encodeFileName(photo)));
    EXPECT_EQ(stored.text("Thumb::MTime").toLongLong(), then.toSecsSinceEpoch());
    EXPECT_EQ(QFile(entry).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // What another program left there (here: all green, same keys) is used
    // as long as it matches the file.
    QImage green(128, 96, QImage::Format_RGB32);
    green.fill(Qt::green);
    for (const char* key : {"Thumb::URI", "Thumb::MTime", "Thumb::Size"})
        green.setText(key, stored.text(key));
    ASSERT_TRUE(green.save(entry, "PNG"));
    const QImage served = makeThumbnail(photo, QSize(64, 64));
    EXPECT_EQ(served.size(), QSize(64, 48));
    EXPECT_TRUE(thumbtest::nearColour(served.pixel(5, 5), Qt::green, 8));

    // The file changed: the entry no longer matches and is made again.
    {
        QFile f(photo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(then.addSecs(60), QFileDevice::FileModificationTime));
    }
    const QImage remade = makeThumbnail(photo, QSize(96, 96));
    EXPECT_TRUE(thumbtest::nearColour(remade.pixel(5, 5), Qt::red)) << "the photo's own top-left";
    ASSERT_TRUE(QImageReader(entry).read(&stored));
    EXPECT_EQ(stored.text("Thumb::MTime").toLongLong(), then.addSecs(60).toSecsSinceEpoch());
}

TEST_F(ThumbnailCacheTest, RemembersAFailureUntilTheFileChanges)
{
    const QDateTime then = settledTime();
    const QString broken = tree.createFile("broken.png", "\x89PNG\r\n\x1a\n not a picture", then);
    ThumbnailError why = ThumbnailError::None;
    EXPECT_TRUE(makeThumbnail(broken, QSize(128, 128), &why).isNull());
    const ThumbnailError first = why;
    EXPECT_NE(first, ThumbnailError::None);
    ASSERT_TRUE(QFile::exists(entryOf(broken, "fail/vantrelfd")));
    EXPECT_EQ(ThumbnailCache(broken).knownFailure(), first);
    EXPECT_TRUE(makeThumbnail(broken, QSize(128, 128), &why).isNull());
    EXPECT_EQ(why, first) << "the note gives the same answer";

    // Mended: a real picture, with another time and size.
    tree.createFile("broken.png", pngBytes(thumbtest::quadrants(40, 30)), then.addSecs(5));
    EXPECT_EQ(makeThumbnail(broken, QSize(128, 128), &why).size(), QSize(40, 30));
    EXPECT_EQ(why, ThumbnailError::None);

    // A file that cannot be reached is no fact about its content.
    EXPECT_TRUE(makeThumbnail(tree("missing.png"), QSize(128, 128), &why).isNull());
    EXPECT_FALSE(QFile::exists(entryOf(tree("missing.png"), "fail/vantrelfd")));
}

TEST_F(ThumbnailCacheTest, LeavesOutFreshFilesTheCacheItselfAndHugeSizes)
{
    const QByteArray png = pngBytes(thumbtest::quadrants(200, 100));
    const QString fresh = tree.createFile("fresh.png", png);
    const QString settled = tree.createFile("settled.png", png, settledTime());
    EXPECT_FALSE(makeThumbnail(fresh, QSize(128, 128)).isNull());
    EXPECT_FALSE(QFile::exists(entryOf(fresh, "normal"))) << "it may still be being written";

    EXPECT_FALSE(makeThumbnail(settled, QSize(2000, 2000)).isNull());
    EXPECT_TRUE(QDir(ThumbnailCache::root()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());

    // A picture inside the cache is never a cache entry of its own.
    QDir().mkpath(ThumbnailCache::root() + "/normal");
    const QString inside = ThumbnailCache::root() + "/normal/picture.png";
    QFile f(inside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png);
    f.setFileTime(settledTime(), QFileDevice::FileModificationTime);
    f.close();
    EXPECT_FALSE(ThumbnailCache(inside).isCacheable());
    EXPECT_TRUE(ThumbnailCache(settled).isCacheable());
}
