/*
 * Encodes a QImage into a JPEG file through libjpeg's stdio destination. writeJpeg converts the
 * image to RGB888, opens the file and installs an error handler whose error_exit longjmps back
 * into encode. It then destroys the compressor and closes the file whichever way encode ends. Any
 * failure removes the partial file.
 */
#include "platform/thumbnails/JpegEncoder.h"

#include "platform/posix/FileNameCodec.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace platform {

namespace {

// pub must stay the first member so that cinfo->err, which points at pub, can be cast back to the
// whole manager.
struct EncodeErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void onEncodeError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<EncodeErrorManager*>(cinfo->err)->jump, 1);
}

struct EncodeState {
    jpeg_compress_struct cinfo;
    EncodeErrorManager err;
    std::FILE* file;
    const QImage* rgb;  // Format_RGB888
    const QByteArray* app1;
    int quality;
};

// No local with a destructor lives on this frame: libjpeg errors longjmp here.
bool encode(EncodeState* s)
{
    // setjmp returns nonzero only when onEncodeError jumps back; the caller still destroys cinfo
    // and closes the file.
    if (setjmp(s->err.jump))
        return false;
    jpeg_stdio_dest(&s->cinfo, s->file);
    s->cinfo.image_width = JDIMENSION(s->rgb->width());
    s->cinfo.image_height = JDIMENSION(s->rgb->height());
    s->cinfo.input_components = 3;
    s->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s->cinfo);
    jpeg_set_quality(&s->cinfo, s->quality, TRUE);
    jpeg_start_compress(&s->cinfo, TRUE);
    if (!s->app1->isEmpty())
        jpeg_write_marker(&s->cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(s->app1->constData()),
                          unsigned(s->app1->size()));
    while (s->cinfo.next_scanline < s->cinfo.image_height) {
        // libjpeg only reads the row; an RGB888 row holds 3 bytes per pixel, matching
        // input_components.
        JSAMPROW row = const_cast<JSAMPROW>(s->rgb->constScanLine(int(s->cinfo.next_scanline)));
        jpeg_write_scanlines(&s->cinfo, &row, 1);
    }
    jpeg_finish_compress(&s->cinfo);
    return true;
}

}  // namespace

bool writeJpeg(const QImage& image, const QString& path, int quality, const QByteArray& app1)
{
    // A segment's 16-bit length counts its own two bytes, so the payload can be at most 65535 - 2
    // = 65533 bytes.
    if (image.isNull() || app1.size() > 65533)
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::FILE* file = std::fopen(encodeFileName(path).constData(), "wbe");
    if (!file)
        return false;
    EncodeState state {};
    state.file = file;
    state.rgb = &rgb;
    state.app1 = &app1;
    state.quality = quality;
    state.cinfo.err = jpeg_std_error(&state.err.pub);
    state.err.pub.error_exit = onEncodeError;
    jpeg_create_compress(&state.cinfo);
    bool ok = encode(&state);
    jpeg_destroy_compress(&state.cinfo);
    // A failed flush at close also fails the write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        std::remove(encodeFileName(path).constData());
    return ok;
}

}  // namespace platform
