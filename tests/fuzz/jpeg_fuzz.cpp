// A JPEG file met in a folder: decoded for a thumbnail with libjpeg at a
// reduced DCT scale, its EXIF orientation read and applied.
#include "ThumbnailInput.h"

#include "platform/thumbnails/ExifOrientation.h"
#include "platform/thumbnails/ExternalThumbnailer.h"
#include "platform/thumbnails/ThumbnailCache.h"
#include "platform/thumbnails/Thumbnailer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The decoders, not the user's thumbnail cache: nothing is looked up or
    // written there.
    platform::ThumbnailCache::setEnabled(false);
    // Nor the machine's installed thumbnailers: the fuzzer tests our own
    // readers, not other programs.
    platform::ExternalThumbnailers::setFolders({QDir::tempPath() + QStringLiteral("/vantrel-fuzz-no-thumbnailers")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The EXIF reader on its own takes any bytes as an APP1 payload.
    const int orientation = platform::exifOrientation(data, size);
    fuzz::check(orientation >= 0 && orientation <= 8, "an EXIF orientation out of range");

    const QSize box(96, 96);
    const QImage thumbnail = platform::makeThumbnail(fuzz::thumbnailInputFile(data, size), box);
    fuzz::check(thumbnail.isNull() || (thumbnail.width() <= box.width() && thumbnail.height() <= box.height()),
                "a thumbnail is larger than asked");
    return 0;
}
