#include "platform/thumbnails/JpegThumbnailer.h"

#include "platform/thumbnails/ExifOrientation.h"

#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace platform {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// Errors leave libjpeg through longjmp back to the decoding function, which
// keeps nothing with a destructor on its own frame (see decode below).
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool dataEnded = false;  // the file or the scan data ended early
    JDIMENSION rowsBeforeEnd = 0;
};

[[noreturn]] void onError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level >= 0 || err->dataEnded)
        return;
    // The file ends early, or a marker cuts the scan data short: libjpeg
    // would go on to make every remaining row from nothing, which for a
    // small file claiming a huge frame costs real time. Remember where the
    // data ended; the reading loop stops there.
    const int code = err->pub.msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
        err->dataEnded = true;
        err->rowsBeforeEnd = reinterpret_cast<j_decompress_ptr>(cinfo)->output_scanline;
    }
    // Other warnings about corrupt data are ignored: libjpeg resyncs, and a
    // damaged photo still deserves a thumbnail.
}

void silentOutput(j_common_ptr) {}

// A source manager that reads the already opened descriptor with pread, so
// the file is never reopened by name.
struct FdSource {
    jpeg_source_mgr pub;
    const ThumbnailSource* file;
    std::int64_t offset;
    JOCTET* buffer;
};

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<FdSource*>(cinfo->src);
    const std::int64_t n = src->file->readAt(src->offset, src->buffer, kReadChunk);
    if (n <= 0) {
        // The file ends early: hand libjpeg an end-of-image marker so it
        // finishes the picture with what it has.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        src->pub.next_input_byte = src->buffer;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    src->offset += n;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<std::size_t>(n);
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<FdSource*>(cinfo->src);
    if (count <= 0)
        return;
    if (static_cast<std::size_t>(count) <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
        return;
    }
    src->offset += count - static_cast<long>(src->pub.bytes_in_buffer);
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = src->buffer;
}

void termSource(j_decompress_ptr) {}

void installSource(j_decompress_ptr cinfo, const ThumbnailSource* file)
{
    auto* src = static_cast<FdSource*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(FdSource)));
    src->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kReadChunk));
    src->file = file;
    src->offset = 0;
    src->pub.init_source = initSource;
    src->pub.fill_input_buffer = fillInput;
    src->pub.skip_input_data = skipInput;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = termSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    cinfo->src = &src->pub;
}

int orientationOf(j_decompress_ptr cinfo)
{
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1)
            continue;
        if (const int o = exifOrientation(m->data, m->data_length))
            return o;
    }
    return 0;
}

// Adobe writes CMYK inverted (0 = full ink); others store it plainly.
void cmykRowToRgb32(const JSAMPLE* in, QRgb* out, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

bool isMemoryError(int code)
{
    return code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE || code == JERR_IMAGE_TOO_BIG
        || code == JERR_WIDTH_OVERFLOW;
}

// Everything that must survive a longjmp lives here, outside the frame that
// calls setjmp: the C++ objects are destroyed normally by the caller.
struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    JpegDecodeResult* out;
    const ThumbnailSource* file;
    QSize box;
};

// Chooses the smallest n/8 whose output covers `target`.
void chooseScale(j_decompress_ptr cinfo, QSize target)
{
    cinfo->scale_denom = 8;
    for (unsigned n = 1; n <= 8; ++n) {
        cinfo->scale_num = n;
        jpeg_calc_output_dimensions(cinfo);
        if (int(cinfo->output_width) >= target.width() && int(cinfo->output_height) >= target.height())
            return;
    }
}

// Returns normally on success and on refusals it decides itself; libjpeg
// errors come back through setjmp. No local here has a destructor.
void decode(DecodeState* s)
{
    j_decompress_ptr cinfo = &s->cinfo;
    if (setjmp(s->err.jump)) {
        s->out->image = QImage();
        s->out->error = isMemoryError(s->err.pub.msg_code) ? ThumbnailError::TooLarge
                      : s->err.dataEnded                   ? ThumbnailError::Truncated
                                                           : ThumbnailError::Corrupt;
        return;
    }
    installSource(cinfo, s->file);
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);

    const std::int64_t sourcePixels = std::int64_t(cinfo->image_width) * cinfo->image_height;
    if (sourcePixels <= 0 || sourcePixels > kMaxJpegSourcePixels) {
        s->out->error = ThumbnailError::TooLarge;
        return;
    }
    const int orientation = orientationOf(cinfo);
    s->out->orientation = orientation;
    const QSize storedBox = exifSwapsSides(orientation) ? s->box.transposed() : s->box;
    const QSize target = thumbnailFitSize(QSize(int(cinfo->image_width), int(cinfo->image_height)), storedBox);

    // Speed over the last bit of quality: the output is shrunk again to the
    // thumbnail, which hides the fast IDCT's and plain upsampling's errors.
    cinfo->dct_method = JDCT_IFAST;
    cinfo->do_fancy_upsampling = FALSE;
    cinfo->do_block_smoothing = FALSE;
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    const bool gray = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    if (cmyk)
        cinfo->out_color_space = JCS_CMYK;
    else if (gray)
        cinfo->out_color_space = JCS_GRAYSCALE;
    else
        // Written straight into QImage::Format_RGB32 rows (0xAARRGGBB words).
        cinfo->out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    chooseScale(cinfo, target);
    s->out->scaleNumerator = int(cinfo->scale_num);

    const std::int64_t decodedPixels = std::int64_t(cinfo->output_width) * cinfo->output_height;
    if (decodedPixels > kMaxDecodedPixels) {
        s->out->error = ThumbnailError::TooLarge;
        return;
    }
    cinfo->mem->max_memory_to_use = kJpegMemoryLimit;
    jpeg_start_decompress(cinfo);

    const int width = int(cinfo->output_width);
    const int height = int(cinfo->output_height);
    s->out->image = QImage(width, height, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (s->out->image.isNull()) {
        s->out->error = ThumbnailError::TooLarge;
        return;
    }
    JSAMPARRAY cmykRow = nullptr;
    if (cmyk)
        cmykRow = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                              cinfo->output_width * 4, 1);
    uchar* bits = s->out->image.bits();
    const qsizetype stride = s->out->image.bytesPerLine();
    while (cinfo->output_scanline < cinfo->output_height && !s->err.dataEnded) {
        const JDIMENSION y = cinfo->output_scanline;
        if (cmyk) {
            if (jpeg_read_scanlines(cinfo, cmykRow, 1) != 1)
                break;
            cmykRowToRgb32(cmykRow[0], reinterpret_cast<QRgb*>(bits + stride * y), cinfo->output_width,
                           cinfo->saw_Adobe_marker);
            continue;
        }
        JSAMPROW rows[4];
        const JDIMENSION count = std::min<JDIMENSION>(4, cinfo->output_height - y);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = bits + stride * (y + i);
        if (jpeg_read_scanlines(cinfo, rows, count) == 0)
            break;
    }
    if (s->err.dataEnded && s->err.rowsBeforeEnd == 0) {
        s->out->image = QImage();
        s->out->error = ThumbnailError::Truncated;
        return;
    }
    // Below the rows that had data, the neutral grey libjpeg itself would
    // have produced.
    for (JDIMENSION y = cinfo->output_scanline; y < cinfo->output_height; ++y) {
        if (gray) {
            std::memset(bits + stride * y, 0x80, std::size_t(width));
        } else {
            auto* row = reinterpret_cast<QRgb*>(bits + stride * y);
            std::fill(row, row + width, qRgb(0x80, 0x80, 0x80));
        }
    }
    // The rest of the file (trailing markers) is not needed: destroying the
    // decompressor without jpeg_finish_decompress skips reading it.
}

}  // namespace

bool looksLikeJpeg(const ThumbnailSource& file)
{
    unsigned char head[3] = {};
    return file.readAt(0, head, 3) == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

JpegDecodeResult decodeJpegForThumbnail(const ThumbnailSource& file, QSize box)
{
    JpegDecodeResult result;
    DecodeState state {};
    state.out = &result;
    state.file = &file;
    state.box = box;
    state.cinfo.err = jpeg_std_error(&state.err.pub);
    state.err.pub.error_exit = onError;
    state.err.pub.emit_message = onMessage;
    state.err.pub.output_message = silentOutput;
    jpeg_create_decompress(&state.cinfo);
    decode(&state);
    jpeg_destroy_decompress(&state.cinfo);
    return result;
}

}  // namespace platform
