/*
 * Reads the EXIF orientation and applies it to an image. exifOrientation checks the "Exif\0\0"
 * header, takes the byte order from "II" or "MM", checks the magic 42 and follows the first IFD
 * offset. It then scans that IFD's entries for tag 0x0112. Every offset counts from the start of
 * the TIFF header and goes through TiffReader, whose reads fail instead of going past the end.
 * applyExifOrientation turns the values 2..8 into mirrors and rotations.
 */
#include "platform/thumbnails/ExifOrientation.h"

#include <QTransform>

#include <cstring>

namespace platform {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

class TiffReader {
public:
    TiffReader(const std::uint8_t* data, std::size_t size, bool bigEndian)
        : m_data(data), m_size(size), m_bigEndian(bigEndian) {}

    bool u16(std::size_t offset, std::uint16_t* value) const
    {
        // Written as a subtraction so that no offset + 2 sum can wrap around for a huge offset.
        if (offset > m_size || m_size - offset < 2)
            return false;
        const std::uint8_t* p = m_data + offset;
        *value = m_bigEndian ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
        return true;
    }
    bool u32(std::size_t offset, std::uint32_t* value) const
    {
        if (offset > m_size || m_size - offset < 4)
            return false;
        const std::uint8_t* p = m_data + offset;
        *value = m_bigEndian ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
                             : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    bool m_bigEndian;
};

}  // namespace

int exifOrientation(const std::uint8_t* data, std::size_t size)
{
    // The extra 8 bytes hold the TIFF header (byte order, magic, first IFD offset), so tiff[0] and
    // tiff[1] below are in bounds.
    if (!data || size < sizeof kExifHeader + 8 || std::memcmp(data, kExifHeader, sizeof kExifHeader) != 0)
        return 0;
    const std::uint8_t* tiff = data + sizeof kExifHeader;
    const std::size_t tiffSize = size - sizeof kExifHeader;
    bool bigEndian;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        bigEndian = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else
        return 0;
    const TiffReader reader(tiff, tiffSize, bigEndian);
    std::uint16_t magic = 0;
    std::uint32_t ifdOffset = 0;
    std::uint16_t entries = 0;
    if (!reader.u16(2, &magic) || magic != 42 || !reader.u32(4, &ifdOffset) || !reader.u16(ifdOffset, &entries))
        return 0;
    // Only IFD0 holds the image's orientation (IFD1 describes the embedded
    // preview). Each entry is 12 bytes: tag, type, count, value.
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Size_t arithmetic: at most 65535 entries of 12 bytes cannot overflow. An entry past the
        // end makes the whole read answer 0 rather than skipping it.
        const std::size_t entry = std::size_t(ifdOffset) + 2 + std::size_t(i) * 12;
        std::uint16_t tag = 0, type = 0, value = 0;
        std::uint32_t count = 0;
        if (!reader.u16(entry, &tag) || !reader.u16(entry + 2, &type) || !reader.u32(entry + 4, &count))
            return 0;
        if (tag != kOrientationTag)
            continue;
        // A single SHORT sits in the first two bytes of the value field, in the file's byte order.
        // Any other type or count is treated as malformed.
        if (type != kTypeShort || count != 1 || !reader.u16(entry + 8, &value))
            return 0;
        return value >= 1 && value <= 8 ? value : 0;
    }
    return 0;
}

QImage applyExifOrientation(const QImage& image, int orientation)
{
    // Orientation names where the stored row 0 and column 0 belong on the
    // screen; the transposing ones are a quarter turn plus a mirror.
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 4:
        return image.mirrored(false, true);
    case 5:
        // Values 5 and 7 combine a quarter turn with a horizontal mirror.
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

}  // namespace platform
