// The EXIF reader takes bytes straight from a file: every malformed block
// must give "no orientation", never a read outside the block.
#include "platform/thumbnails/ExifOrientation.h"

#include "data/JpegWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

int orientationOf(const QByteArray& block)
{
    // A heap copy of exactly the block's size, so ASan sees any overread.
    std::vector<std::uint8_t> bytes(block.begin(), block.end());
    return platform::exifOrientation(bytes.data(), bytes.size());
}

}  // namespace

TEST(ThumbnailExif, ReadsOrientationInBothByteOrders)
{
    for (const bool bigEndian : {false, true})
        for (int o = 1; o <= 8; ++o)
            EXPECT_EQ(orientationOf(exifOrientationBlock(o, bigEndian)), o) << o << bigEndian;
}

TEST(ThumbnailExif, MalformedBlocksGiveNone)
{
    const QByteArray good = exifOrientationBlock(6, false);  // offsets below are little-endian
    auto patched = [&](int at, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const struct {
        const char* what;
        QByteArray block;
    } cases[] = {
        {"not Exif", patched(0, "Exix")},
        {"bad byte order mark", patched(6, "IM")},
        {"bad TIFF magic", patched(8, QByteArray("\x2b\x00", 2))},
        {"IFD offset past the end", patched(10, QByteArray("\xff\xff\x00\x00", 4))},
        {"IFD offset at the last byte", patched(10, QByteArray(1, char(good.size() - 7)) + QByteArray(3, '\0'))},
        // Another tag first, then the count walks off the end of the block.
        {"more entries than bytes", patched(14, QByteArray("\xff\x7f\x11\x01", 4))},
        {"orientation of type LONG", patched(18, QByteArray("\x04\x00", 2))},
        {"orientation 9", patched(24, QByteArray("\x09\x00", 2))},
        {"orientation 0", patched(24, QByteArray("\x00\x00", 2))},
        {"cut inside the entry", good.left(24)},
        {"header only", good.left(6)},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orientationOf(c.block), 0) << c.what;
    EXPECT_EQ(platform::exifOrientation(nullptr, 100), 0);
}
