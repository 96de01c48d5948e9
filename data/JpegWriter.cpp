#include "JpegWriter.h"

#include <QFile>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

QByteArray exifOrientationBlock(int orientation)
{
    QByteArray b("Exif\0\0", 6);
    const unsigned char tiff[] = {
        'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,  // big-endian, IFD0 at offset 8
        0x00, 0x01,                                    // one entry
        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,  // Orientation, SHORT, count 1
        0x00, static_cast<unsigned char>(orientation), 0x00, 0x00,  // value, padded
        0x00, 0x00, 0x00, 0x00,                        // no next IFD
    };
    b.append(reinterpret_cast<const char*>(tiff), sizeof tiff);
    return b;
}

bool writeJpeg(const QString& path, const JpegPicture& picture)
{
    const QString partial = path + QStringLiteral(".part");
    FILE* out = std::fopen(QFile::encodeName(partial).constData(), "wb");
    if (!out)
        return false;

    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);  // errors end this build tool, which is fine
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, picture.quality, TRUE);
    if (picture.exifOrientation)
        cinfo.write_JFIF_header = FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    if (picture.exifOrientation) {
        const QByteArray exif = exifOrientationBlock(picture.exifOrientation);
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()),
                          unsigned(exif.size()));
    }
    std::vector<std::uint8_t> row(std::size_t(picture.width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        picture.row(int(cinfo.next_scanline), row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const bool ok = std::fclose(out) == 0;
    if (!ok) {
        QFile::remove(partial);
        return false;
    }
    QFile::remove(path);
    return QFile::rename(partial, path);
}
