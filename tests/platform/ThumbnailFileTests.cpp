// Thumbnails of other image types, and of files that are not images at
// all: none of them may crash, block or allocate by a header's claim.
#include "NormalUser.h"
#include "TestEnvironment.h"
#include "ThumbnailFixtures.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/thumbnails/Thumbnailer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using platform::ThumbnailError;
using namespace thumbtest;

TEST(ThumbnailImage, OtherFormatsThroughImageReader)
{
    testenv::TempTree tree;
    QImage source = quadrants(300, 150).convertToFormat(QImage::Format_ARGB32);
    source.setPixel(299, 149, qRgba(0, 0, 0, 0));
    QStringList names;
    for (const char* format : {"png", "bmp", "gif", "webp"}) {
        if (!QImageWriter::supportedImageFormats().contains(format))
            continue;  // the plugin is optional on a build machine
        // Misleading extensions on purpose: the type comes from the bytes.
        const QString name = QStringLiteral("picture-%1.dat").arg(format);
        QImageWriter writer(tree(name), format);
        if (QByteArray(format) == "webp")
            writer.setQuality(100);
        ASSERT_TRUE(writer.write(source)) << format;
        names << name;
    }
    tree.createFile("drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='150'>"
                                   "<rect width='150' height='75' fill='#ff0000'/>"
                                   "<rect x='150' width='150' height='75' fill='#00ff00'/></svg>");
    names << "drawing.svg";
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ThumbnailError why = ThumbnailError::Corrupt;
        const QImage thumb = platform::makeThumbnail(tree(name), QSize(128, 128), &why);
        ASSERT_FALSE(thumb.isNull()) << platform::thumbnailErrorText(why).toStdString();
        EXPECT_EQ(why, ThumbnailError::None);
        EXPECT_EQ(thumb.size(), QSize(128, 64));
        EXPECT_TRUE(nearColour(thumb.pixel(4, 4), Qt::red)) << Qt::hex << thumb.pixel(4, 4);
        EXPECT_TRUE(nearColour(thumb.pixel(124, 4), Qt::green)) << Qt::hex << thumb.pixel(124, 4);
    }
    EXPECT_TRUE(platform::makeThumbnail(tree("picture-png.dat"), QSize(128, 128)).hasAlphaChannel());
}

namespace {

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace

// Raster formats decode at full size: a header claiming more than the cap is
// refused from its size alone. A vector picture renders straight at the
// thumbnail size, so its declared size does not matter.
TEST(ThumbnailImage, HeaderSizeCapAppliesToRasterFormatsOnly)
{
    testenv::TempTree tree;
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(quadrants(8, 8).save(&buffer, "PNG"));
    }
    // IHDR: length at 8, type at 12, width and height (big-endian) at 16
    // and 20, CRC of type and data at 29. A valid CRC so that the header
    // is believed.
    const quint32 side = 100000;
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(side >> (24 - 8 * i));
        png[20 + i] = char(side >> (24 - 8 * i));
    }
    const quint32 crc = crc32(png.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));

    QElapsedTimer timer;
    timer.start();
    ThumbnailError why = ThumbnailError::None;
    EXPECT_TRUE(platform::makeThumbnail(tree.createFile("huge.png", png), QSize(128, 128), &why).isNull());
    EXPECT_EQ(why, ThumbnailError::TooLarge);
    EXPECT_LT(timer.elapsed(), 1000);

    tree.createFile("poster.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='50000'>"
                                  "<rect width='100000' height='50000' fill='#0000ff'/></svg>");
    const QImage poster = platform::makeThumbnail(tree("poster.svg"), QSize(128, 128), &why);
    EXPECT_EQ(poster.size(), QSize(128, 64)) << platform::thumbnailErrorText(why).toStdString();
}

TEST(ThumbnailImage, LinksAndUndecodableNames)
{
    testenv::TempTree tree;
    const QString photo = tree.createFile("photo.jpg", jpegBytes(quadrants(200, 100)));
    ASSERT_EQ(::symlink("photo.jpg", QFile::encodeName(tree("link.jpg")).constData()), 0);
    EXPECT_EQ(platform::makeThumbnail(tree("link.jpg"), QSize(64, 64)).size(), QSize(64, 32));

    // A name that is not UTF-8 reaches the file through the lossless
    // file-name decoding the namespace uses.
    const QByteArray rawName = QFile::encodeName(tree.path()) + "/caf\xe9-\xff.jpg";
    ASSERT_EQ(::rename(QFile::encodeName(photo).constData(), rawName.constData()), 0);
    EXPECT_EQ(platform::makeThumbnail(platform::decodeFileName(rawName), QSize(64, 64)).size(), QSize(64, 32));
    // The link now dangles.
    EXPECT_TRUE(platform::makeThumbnail(tree("link.jpg"), QSize(64, 64)).isNull());
    // QTemporaryDir cannot remove a name it cannot decode.
    ::unlink(rawName.constData());
}

TEST(ThumbnailImage, NonImagesGiveNoThumbnailWithoutBlocking)
{
    testenv::TempTree tree;
    const QByteArray dir = QFile::encodeName(tree.path());
    ASSERT_EQ(::mkfifo((dir + "/pipe.jpg").constData(), 0600), 0);
    ASSERT_EQ(::symlink("loop-b.jpg", (dir + "/loop-a.jpg").constData()), 0);
    ASSERT_EQ(::symlink("loop-a.jpg", (dir + "/loop-b.jpg").constData()), 0);
    ASSERT_EQ(::symlink("missing.jpg", (dir + "/dangling.jpg").constData()), 0);
    ASSERT_EQ(::symlink("pipe.jpg", (dir + "/to-pipe.jpg").constData()), 0);
    tree.createFile("empty.jpg");
    tree.createFile("text.png", "just some words, not a picture\n");
    // A picture nobody may read, where the normal user can reach it.
    testenv::UserTree reachable;
    const QString secret = reachable("secret.jpg");
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpegBytes(quadrants(16, 16)));
    }
    QFile::setPermissions(secret, QFileDevice::Permissions());
    tree.createDir("folder.jpg");

    // A socket file: bind() makes one in the tree (the path must be short).
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray socketPath = dir + "/s.png";
    ASSERT_LT(socketPath.size(), qsizetype(sizeof addr.sun_path));
    std::memcpy(addr.sun_path, socketPath.constData(), socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    const struct {
        QString path;
        ThumbnailError expected;
        bool asNormalUser = false;  // root reads a file without permissions
    } cases[] = {
        {tree("pipe.jpg"), ThumbnailError::NotRegularFile},
        {tree("to-pipe.jpg"), ThumbnailError::NotRegularFile},
        {tree("s.png"), ThumbnailError::NotRegularFile},
        {"/dev/null", ThumbnailError::NotRegularFile},
        {"/dev/zero", ThumbnailError::NotRegularFile},
        {tree("folder.jpg"), ThumbnailError::NotRegularFile},
        {tree("loop-a.jpg"), ThumbnailError::NotRegularFile},
        {tree("dangling.jpg"), ThumbnailError::NotFound},
        {tree("nothing-here.jpg"), ThumbnailError::NotFound},
        {QString(), ThumbnailError::NotFound},
        {tree.path() + QString("/x").repeated(2100) + "/long.jpg", ThumbnailError::CannotOpen},  // beyond PATH_MAX
        {tree("empty.jpg"), ThumbnailError::Empty},
        {tree("text.png"), ThumbnailError::UnknownType},
        {secret, ThumbnailError::CannotOpen, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QElapsedTimer timer;
        timer.start();
        ThumbnailError why = ThumbnailError::None;
        std::optional<testenv::AsNormalUser> normal;
        if (c.asNormalUser) {
            normal.emplace();
            ASSERT_TRUE(testenv::AsNormalUser::inEffect());
        }
        const QImage thumb = platform::makeThumbnail(c.path, QSize(64, 64), &why);
        normal.reset();
        EXPECT_EQ(why, c.expected) << platform::thumbnailErrorText(why).toStdString();
        EXPECT_EQ(thumb.isNull(), c.expected != ThumbnailError::None);
        EXPECT_LT(timer.elapsed(), 1000);
    }
    ::close(sock);

    ThumbnailError why = ThumbnailError::None;
    EXPECT_TRUE(platform::makeThumbnail(tree("text.png"), QSize(0, 64), &why).isNull());
    EXPECT_EQ(why, ThumbnailError::InvalidSize);
}
