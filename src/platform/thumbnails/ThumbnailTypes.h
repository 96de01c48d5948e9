#pragma once

#include <QSize>
#include <QString>

#include <cstdint>

// What every thumbnail decoder shares: why a file gave none, the pixel caps
// against hostile headers, and the fitting rule. Plain values; any thread.
namespace platform {

// Why a file gave no thumbnail.
enum class ThumbnailError {
    None,
    InvalidSize,     // the requested size is not positive
    NotFound,        // no such file (or a dangling link)
    NotRegularFile,  // a folder, FIFO, socket, device, or a link loop
    Empty,           // zero bytes
    CannotOpen,      // no permission or another open() failure
    UnknownType,     // no decoder for these bytes
    Corrupt,         // the decoder gave up
    Truncated,       // the data ends before any pixel could be decoded
    TooLarge,        // the header claims more pixels than we decode
    TimedOut,        // drawing (a PDF page, an outside thumbnailer) ran past its time limit
    Locked,          // a document that needs a password
};

QString thumbnailErrorText(ThumbnailError error);

// Pixel caps that keep a hostile header from allocating gigabytes. A JPEG is
// decoded at a reduced DCT scale, so its source may be large as long as the
// scaled output stays small; other formats decode at full size first.
// The libjpeg memory limit bounds the coefficient buffers of progressive and
// multi-scan files, which are sized by the full image.
constexpr std::int64_t kMaxJpegSourcePixels = std::int64_t(1) << 30;    // 1 Gpx
constexpr std::int64_t kMaxDecodedPixels = std::int64_t(16) << 20;      // 16 Mpx, 64 MiB as RGB32
constexpr std::int64_t kMaxImageSourcePixels = std::int64_t(32) << 20;  // 32 Mpx, 128 MiB as 32-bit
constexpr long kJpegMemoryLimit = 256L << 20;                           // 256 MiB

// Documents. A zip's directory is read whole by libzip; the entry holding the
// picture is read only up to its cap, whatever its header says. Text gets a
// picture of what fits in its first few kilobytes.
constexpr std::int64_t kMaxZipEntries = 65536;
constexpr std::int64_t kMaxEmbeddedPictureBytes = std::int64_t(16) << 20;  // 16 MiB
constexpr std::int64_t kTextHeadBytes = 4096;

// The size of `source` scaled to fit inside `box`, keeping the aspect ratio
// (each side at least 1). A source that already fits is not enlarged.
QSize thumbnailFitSize(QSize source, QSize box);

}  // namespace platform
