// A .trashinfo file, which any program that trashes may have written: the
// original path (absolute, or relative to the trash's top folder) and the
// deletion date.
#include "FuzzSupport.h"

#include "platform/fileops/Trash.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    // A trash on another volume stores paths relative to the volume's top.
    const platform::TrashEntryInfo onVolume = platform::parseTrashInfo(input, "/media/disk");
    fuzz::check(onVolume.originalPath.isEmpty() || onVolume.originalPath.startsWith(u'/'),
                "a volume trash gave a relative original path");
    const platform::TrashEntryInfo home = platform::parseTrashInfo(input, QByteArray());
    fuzz::check(home.deletionDate == onVolume.deletionDate || (!home.deletionDate.isValid() && !onVolume.deletionDate.isValid()),
                "the top folder changed the deletion date");
    return 0;
}
