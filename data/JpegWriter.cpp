/*
 * Encodes pictures to baseline JPEG files through libjpeg, row by row, with an optional one-entry
 * Exif Orientation block. The picture-based writeJpeg builds an EncodeState that holds a single
 * row buffer and the Exif payload. encode then drives libjpeg inside a setjmp frame, so that
 * onError can longjmp back and turn any libjpeg error into false. Output goes to path plus ".part"
 * and is renamed over path only after encoding and fclose both succeed. The QImage overload
 * converts to RGB888 and hands rows to the other overload through a callback.
 */
#include "JpegWriter.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

// Writes v as two bytes: 0x0112 gives 01 12 big-endian and 12 01 little-endian.
void put16(QByteArray& out, std::uint16_t v, bool bigEndian)
{
    const char high = char(v >> 8), low = char(v & 0xFF);
    out.append(bigEndian ? high : low);
    out.append(bigEndian ? low : high);
}

// Little-endian puts the low half first and each half is itself little-endian, so 8 gives 08 00 00
// 00; big-endian gives 00 00 00 08.
void put32(QByteArray& out, std::uint32_t v, bool bigEndian)
{
    const std::uint16_t high = std::uint16_t(v >> 16), low = std::uint16_t(v & 0xFFFF);
    put16(out, bigEndian ? high : low, bigEndian);
    put16(out, bigEndian ? low : high, bigEndian);
}

// pub must stay the first member, because libjpeg holds only a pointer to pub and onError casts it
// back to the whole ErrorManager to reach jump.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which ends the process; control returns to the setjmp in
// encode, which then returns false.
[[noreturn]] void onError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

struct EncodeState {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    std::FILE* file;
    const JpegPicture* picture;
    const QByteArray* exif;
    std::uint8_t* row;
};

// No local with a destructor lives on this frame: libjpeg errors longjmp here.
bool encode(EncodeState* s)
{
    if (setjmp(s->err.jump))
        return false;
    const JpegPicture& picture = *s->picture;
    jpeg_stdio_dest(&s->cinfo, s->file);
    s->cinfo.image_width = JDIMENSION(picture.width);
    s->cinfo.image_height = JDIMENSION(picture.height);
    s->cinfo.input_components = 3;
    s->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s->cinfo);
    jpeg_set_quality(&s->cinfo, picture.quality, TRUE);
    // The JFIF APP0 header is left out when there is an Exif block, so that the APP1 segment is
    // the first marker after start-of-image.
    if (!s->exif->isEmpty())
        s->cinfo.write_JFIF_header = FALSE;
    jpeg_start_compress(&s->cinfo, TRUE);
    // Markers can only be written after jpeg_start_compress and before the first scanline, which
    // is why this comes here.
    if (!s->exif->isEmpty())
        jpeg_write_marker(&s->cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(s->exif->constData()),
                          unsigned(s->exif->size()));
    // The same width * 3 byte buffer is refilled for every scanline, so memory use stays at one
    // row whatever the height.
    while (s->cinfo.next_scanline < s->cinfo.image_height) {
        picture.row(int(s->cinfo.next_scanline), s->row);
        JSAMPROW rows[1] = {s->row};
        jpeg_write_scanlines(&s->cinfo, rows, 1);
    }
    jpeg_finish_compress(&s->cinfo);
    return true;
}

}  // namespace

QByteArray exifOrientationBlock(int orientation, bool bigEndian)
{
    // The payload is 6 bytes of Exif header, 8 of TIFF header, 2 of entry count, 12 of entry and 4
    // of next-IFD offset, 32 in all; the offset 8 counts from the byte-order mark.
    QByteArray out("Exif\0\0", 6);
    out.append(bigEndian ? "MM" : "II");
    put16(out, 42, bigEndian);
    put32(out, 8, bigEndian);  // IFD0 right after the header
    put16(out, 1, bigEndian);  // one entry
    put16(out, kOrientationTag, bigEndian);
    put16(out, kTypeShort, bigEndian);
    put32(out, 1, bigEndian);
    // A SHORT sits left-justified in the 4-byte value field, so two zero bytes follow it.
    put16(out, std::uint16_t(orientation), bigEndian);
    put16(out, 0, bigEndian);  // value field padding
    put32(out, 0, bigEndian);  // no next IFD
    return out;
}

bool writeJpeg(const QString& path, const JpegPicture& picture)
{
    if (picture.width <= 0 || picture.height <= 0 || !picture.row)
        return false;
    const QString partial = path + QStringLiteral(".part");
    std::FILE* out = std::fopen(QFile::encodeName(partial).constData(), "wbe");
    if (!out)
        return false;
    const QByteArray exif =
        picture.exifOrientation ? exifOrientationBlock(picture.exifOrientation, picture.exifBigEndian) : QByteArray();
    std::vector<std::uint8_t> row(std::size_t(picture.width) * 3);
    EncodeState state{};
    state.file = out;
    state.picture = &picture;
    state.exif = &exif;
    state.row = row.data();
    // The error manager and its error_exit are in place before jpeg_create_compress, so any error
    // from then on lands in onError.
    state.cinfo.err = jpeg_std_error(&state.err.pub);
    state.err.pub.error_exit = onError;
    jpeg_create_compress(&state.cinfo);
    bool ok = encode(&state);
    // Runs on both outcomes and frees the encoder's memory, even after a longjmp.
    jpeg_destroy_compress(&state.cinfo);
    // fclose flushes buffered output, so a failure there also counts as a failed write and removes
    // the partial file.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        QFile::remove(partial);
        return false;
    }
    // QFile::rename does not overwrite an existing file, so the old one is removed first.
    QFile::remove(path);
    return QFile::rename(partial, path);
}

bool writeJpeg(const QString& path, const QImage& image, int quality, int exifOrientation, bool exifBigEndian)
{
    if (image.isNull())
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    JpegPicture picture;
    picture.width = rgb.width();
    picture.height = rgb.height();
    picture.quality = quality;
    picture.exifOrientation = exifOrientation;
    picture.exifBigEndian = exifBigEndian;
    // The lambda holds rgb by reference, which works because writeJpeg is done before this
    // function returns; it copies row by row, so any padding at the end of a scanline is skipped.
    picture.row = [&rgb](int y, std::uint8_t* out) {
        std::copy_n(rgb.constScanLine(y), std::size_t(rgb.width()) * 3, out);
    };
    return writeJpeg(path, picture);
}
