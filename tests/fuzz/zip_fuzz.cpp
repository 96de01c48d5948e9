// An office document met in a folder: a zip whose directory libzip reads,
// and the picture it may carry (Thumbnails/thumbnail.png,
// docProps/thumbnail.*) inflated up to its cap and decoded for a thumbnail.
// The scratch file is a ".docx", so every input goes to the zip reader.
#include "ThumbnailInput.h"

#include "platform/thumbnails/ExternalThumbnailer.h"
#include "platform/thumbnails/ThumbnailCache.h"
#include "platform/thumbnails/Thumbnailer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader, not the user's thumbnail cache: nothing is looked up or
    // written there.
    platform::ThumbnailCache::setEnabled(false);
    // Nor the machine's installed thumbnailers: the fuzzer tests our own
    // readers, not other programs.
    platform::ExternalThumbnailers::setFolders({QDir::tempPath() + QStringLiteral("/vantrel-fuzz-no-thumbnailers")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QSize box(96, 96);
    const QImage thumbnail = platform::makeThumbnail(fuzz::thumbnailInputFile(data, size, ".docx"), box);
    fuzz::check(thumbnail.isNull() || (thumbnail.width() <= box.width() && thumbnail.height() <= box.height()),
                "a thumbnail is larger than asked");
    return 0;
}
