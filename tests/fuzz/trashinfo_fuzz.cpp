// A .trashinfo file, which any program that trashes may have written: the
// original path (absolute, or relative to the trash's top folder) and the
// deletion date.
#include "FuzzSupport.h"

#include "platform/fileops/Trash.h"
#include "platform/posix/FileNameCodec.h"

namespace {

// An original path is where a restore writes: absolute, and inside the
// folder it names (no "." or ".." part to climb out of the trash's volume).
bool isRestorable(const QString& path)
{
    if (path.isEmpty())
        return true;
    const QByteArray raw = platform::encodeFileName(path);
    if (!raw.startsWith('/'))
        return false;
    for (const QByteArray& part : raw.split('/'))
        if (part == "." || part == "..")
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    // A trash on another volume stores paths relative to the volume's top.
    const platform::TrashEntryInfo onVolume = platform::parseTrashInfo(input, "/media/disk");
    fuzz::check(isRestorable(onVolume.originalPath), "a volume trash gave an original path that leaves its folder");
    // The home trash's top is the root of the home volume.
    const platform::TrashEntryInfo home = platform::parseTrashInfo(input, "/");
    fuzz::check(isRestorable(home.originalPath), "the home trash gave an original path that leaves its folder");
    fuzz::check(home.deletionDate == onVolume.deletionDate || (!home.deletionDate.isValid() && !onVolume.deletionDate.isValid()),
                "the top folder changed the deletion date");
    return 0;
}
