// JPEG thumbnails: the DCT scale choice, EXIF orientation, and damaged or
// hostile files.
#include "TestEnvironment.h"
#include "ThumbnailFixtures.h"

#include "platform/thumbnails/JpegThumbnailer.h"
#include "platform/thumbnails/Thumbnailer.h"

#include <QElapsedTimer>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::ThumbnailError;
using namespace thumbtest;

TEST(ThumbnailFitSize, KeepsAspectAndNeverEnlarges)
{
    const struct {
        QSize source, box, expected;
    } cases[] = {
        {{4000, 3000}, {128, 128}, {128, 96}},
        {{3000, 4000}, {128, 128}, {96, 128}},
        {{4000, 3000}, {200, 100}, {133, 100}},
        {{100, 50}, {128, 128}, {100, 50}},   // already fits: kept as it is
        {{10000, 10}, {100, 100}, {100, 1}},  // a side never rounds to 0
        {{0, 10}, {100, 100}, {}},
        {{10, 10}, {0, 100}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::thumbnailFitSize(c.source, c.box), c.expected) << c.source.width() << "x" << c.source.height();
}

// The decoder picks the smallest n/8 whose output still covers the fitted
// thumbnail; libjpeg's output side at n/8 is ceil(side * n / 8).
TEST(ThumbnailJpeg, DctScaleIsTheSmallestThatCoversTheRequest)
{
    testenv::TempTree tree;
    const QString path = tree.createFile("photo.jpg", jpegBytes(quadrants(1600, 1200)));
    auto outputSide = [](int side, int n) { return (side * n + 7) / 8; };
    for (const int box : {16, 100, 128, 200, 201, 400, 700, 1000, 1600, 5000}) {
        SCOPED_TRACE(box);
        platform::ThumbnailSource file;
        ASSERT_TRUE(file.open(path));
        const platform::JpegDecodeResult r = platform::decodeJpegForThumbnail(file, QSize(box, box));
        ASSERT_FALSE(r.image.isNull());
        const QSize target = platform::thumbnailFitSize({1600, 1200}, {box, box});
        const int n = r.scaleNumerator;
        EXPECT_EQ(r.image.size(), QSize(outputSide(1600, n), outputSide(1200, n)));
        EXPECT_GE(r.image.width(), target.width());
        EXPECT_GE(r.image.height(), target.height());
        if (n > 1) {
            EXPECT_TRUE(outputSide(1600, n - 1) < target.width() || outputSide(1200, n - 1) < target.height());
        }

        const QImage thumb = platform::makeThumbnail(path, QSize(box, box));
        EXPECT_EQ(thumb.size(), target);
    }
}

TEST(ThumbnailJpeg, RequestedSizeIsAnUpperBoundInBothSides)
{
    testenv::TempTree tree;
    const QString path = tree.createFile("wide.jpg", jpegBytes(quadrants(800, 200)));
    for (const QSize box : {QSize(128, 128), QSize(300, 50), QSize(50, 300)}) {
        const QImage thumb = platform::makeThumbnail(path, box);
        ASSERT_FALSE(thumb.isNull());
        EXPECT_LE(thumb.width(), box.width());
        EXPECT_LE(thumb.height(), box.height());
        EXPECT_TRUE(thumb.width() == box.width() || thumb.height() == box.height());
        EXPECT_EQ(thumb.format(), QImage::Format_RGB32);
    }
}

// Which stored quadrant shows at the displayed top-left and top-right
// corners, straight from the EXIF definition of each orientation.
TEST(ThumbnailJpeg, ExifOrientationTurnsTheImage)
{
    const QColor red(Qt::red), green(Qt::green), blue(Qt::blue), white(Qt::white);
    const struct {
        int orientation;
        QColor topLeft, topRight;
    } cases[] = {
        {1, red, green}, {2, green, red}, {3, white, blue}, {4, blue, white},
        {5, red, blue},  {6, blue, red},  {7, white, green}, {8, green, white},
    };
    testenv::TempTree tree;
    for (const bool bigEndian : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("orientation %1 %2").arg(c.orientation).arg(bigEndian ? "MM" : "II").toStdString());
            const QString path = tree.createFile(QStringLiteral("o%1%2.jpg").arg(c.orientation).arg(bigEndian),
                                                 jpegBytes(quadrants(256, 128), 90, c.orientation, bigEndian));
            const QImage thumb = platform::makeThumbnail(path, QSize(64, 64));
            ASSERT_FALSE(thumb.isNull());
            EXPECT_EQ(thumb.size(), c.orientation >= 5 ? QSize(32, 64) : QSize(64, 32));
            EXPECT_TRUE(nearColour(thumb.pixel(2, 2), c.topLeft)) << Qt::hex << thumb.pixel(2, 2);
            EXPECT_TRUE(nearColour(thumb.pixel(thumb.width() - 3, 2), c.topRight)) << Qt::hex << thumb.pixel(thumb.width() - 3, 2);
        }
    }
}

TEST(ThumbnailJpeg, GrayscaleAndProgressiveFilesDecode)
{
    testenv::TempTree tree;
    QImage gray = quadrants(400, 300).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_TRUE(gray.save(tree("gray.jpg"), "JPEG"));
    QImageWriter writer(tree("progressive.jpg"), "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(quadrants(400, 300)));
    for (const char* name : {"gray.jpg", "progressive.jpg"}) {
        const QImage thumb = platform::makeThumbnail(tree(name), QSize(100, 100));
        ASSERT_FALSE(thumb.isNull()) << name;
        EXPECT_EQ(thumb.size(), QSize(100, 75)) << name;
    }
}

TEST(ThumbnailJpeg, TruncatedFileGivesPartOrNothing)
{
    testenv::TempTree tree;
    const QByteArray whole = jpegBytes(quadrants(512, 512));
    // Cut inside the scan data: the top rows are real, the rest is filler.
    const QString half = tree.createFile("half.jpg", whole.left(whole.size() * 6 / 10));
    ThumbnailError why = ThumbnailError::Corrupt;
    const QImage part = platform::makeThumbnail(half, QSize(128, 128), &why);
    ASSERT_FALSE(part.isNull());
    EXPECT_EQ(why, ThumbnailError::None);
    EXPECT_TRUE(nearColour(part.pixel(2, 2), Qt::red));
    EXPECT_TRUE(nearColour(part.pixel(125, 125), QColor(128, 128, 128), 8)) << Qt::hex << part.pixel(125, 125);

    // Cut inside the headers: not one row can be decoded.
    for (const int size : {4, 200}) {
        const QString cut = tree.createFile(QStringLiteral("cut%1.jpg").arg(size), whole.left(size));
        EXPECT_TRUE(platform::makeThumbnail(cut, QSize(128, 128), &why).isNull()) << size;
        EXPECT_EQ(why, ThumbnailError::Truncated) << size;
    }
}

TEST(ThumbnailJpeg, CorruptDataNeverCrashes)
{
    testenv::TempTree tree;
    const QByteArray whole = jpegBytes(quadrants(256, 256));
    ThumbnailError why = ThumbnailError::None;

    QByteArray badHeader = whole;
    for (int i = 3; i < 40; ++i)
        badHeader[i] = char(0x00);
    EXPECT_TRUE(platform::makeThumbnail(tree.createFile("header.jpg", badHeader), QSize(64, 64), &why).isNull());
    EXPECT_EQ(why, ThumbnailError::Corrupt);

    // Garbage in the entropy-coded data: libjpeg resyncs or gives up;
    // either way we get an image of the right size or none, and no crash.
    QByteArray badScan = whole;
    for (int i = whole.size() / 2; i < whole.size() / 2 + 200; ++i)
        badScan[i] = char((i * 7919) & 0xFF);
    const QImage scan = platform::makeThumbnail(tree.createFile("scan.jpg", badScan), QSize(64, 64), &why);
    EXPECT_TRUE(scan.isNull() || scan.size() == QSize(64, 64));

    EXPECT_TRUE(platform::makeThumbnail(tree.createFile("zero.jpg", withClaimedSize(whole, 0, 0)), QSize(64, 64), &why).isNull());
}

// A small file whose header claims a huge picture is refused before libjpeg
// allocates anything sized by the claim, or stops where its data ends
// instead of making millions of pixels from nothing.
TEST(ThumbnailJpeg, HugeClaimedSizeIsRefusedQuickly)
{
    testenv::TempTree tree;
    const QByteArray small = jpegBytes(quadrants(64, 64));
    const struct {
        const char* name;
        int width, height;
        QSize box;
        ThumbnailError expected;
    } cases[] = {
        {"bomb.jpg", 60000, 60000, {128, 128}, ThumbnailError::TooLarge},   // beyond the source cap
        {"big.jpg", 30000, 30000, {8000, 8000}, ThumbnailError::TooLarge},  // scaled output too big
        {"claim.jpg", 30000, 30000, {128, 128}, ThumbnailError::Truncated}, // data ends in row 0
    };
    for (const auto& c : cases) {
        const QString path = tree.createFile(c.name, withClaimedSize(small, c.width, c.height));
        QElapsedTimer timer;
        timer.start();
        ThumbnailError why = ThumbnailError::None;
        EXPECT_TRUE(platform::makeThumbnail(path, c.box, &why).isNull()) << c.name;
        EXPECT_EQ(why, c.expected) << c.name;
        EXPECT_LT(timer.elapsed(), 100) << c.name;
    }
}

// Workers make thumbnails side by side: the service keeps no shared state,
// so every thread gets its own file's picture in its own orientation.
TEST(ThumbnailJpeg, ThreadsDecodeAtOnce)
{
    testenv::TempTree tree;
    struct Job {
        QString path;
        QSize expected;
    };
    std::vector<Job> jobs;
    for (int o = 1; o <= 8; ++o)
        jobs.push_back({tree.createFile(QStringLiteral("t%1.jpg").arg(o), jpegBytes(quadrants(256, 128), 90, o)),
                        o >= 5 ? QSize(32, 64) : QSize(64, 32)});
    ASSERT_TRUE(quadrants(256, 128).save(tree("t.png"), "PNG"));
    jobs.push_back({tree("t.png"), QSize(64, 32)});

    std::atomic<int> wrong {0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t) {
        threads.emplace_back([&jobs, &wrong, t] {
            for (std::size_t i = 0; i < 5 * jobs.size(); ++i) {
                const Job& job = jobs[(i + t) % jobs.size()];
                if (platform::makeThumbnail(job.path, QSize(64, 64)).size() != job.expected)
                    ++wrong;
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}
