// Names as the kernel hands them over: directory entries (those of the
// desktop folder among them) and the files of the Templates folder, which
// become New menu entries, and the ".hidden" file that hides entries.
// Names are bytes and need not be UTF-8: whatever they are, they must
// come back unchanged from their QString form.
#include "FuzzSupport.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "platform/uiobjects/NewFileTemplates.h"
#include "platform/uiobjects/ShellTransferFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    const QString decoded = platform::decodeFileName(input);
    fuzz::check(platform::encodeFileName(decoded) == input, "a name does not survive decoding and encoding");
    QString into = QStringLiteral("left over");
    platform::decodeFileNameInto(input.constData(), input.size(), into);
    fuzz::check(into == decoded, "decodeFileNameInto differs from decodeFileName");

    // A template's name, split as the New menu shows it.
    QByteArray stem, extension;
    platform::splitFileName(input, stem, extension);
    fuzz::check(stem + extension == input, "a split name lost bytes");
    fuzz::check(platform::encodeFileName(platform::decodeFileName(stem))
                        + platform::encodeFileName(platform::decodeFileName(extension))
                    == input,
                "the parts of a split name do not survive decoding");
    if (platform::isSafeChildName(input))
        fuzz::check(!input.contains('/') && !input.contains('\0') && input != "." && input != "..",
                    "a name that leaves its folder counts as safe");

    for (const QByteArray& name : platform::posix::parseHiddenNames(input))
        fuzz::check(!name.isEmpty() && !name.contains('\n'), "a hidden name is empty or spans lines");
    return 0;
}
