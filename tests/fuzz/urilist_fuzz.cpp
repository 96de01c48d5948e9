// text/uri-list from another program (a drop or the clipboard): the local
// file names it holds, percent escapes decoded to the exact bytes.
#include "FuzzSupport.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"
#include "shell/DropData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    const std::optional<QStringList> names = shell::FileNamesFromHDrop(input);
    if (names) {
        fuzz::check(!names->isEmpty(), "a present list of names is empty");
        for (const QString& name : *names) {
            // The name survives being written as a URI and read again.
            const QByteArray raw = platform::encodeFileName(name);
            fuzz::check(raw.startsWith('/'), "a local name is not absolute");
            // A system call reads a name up to its first NUL: it would act
            // on another file.
            fuzz::check(!raw.contains('\0'), "a local name holds a NUL byte");
            fuzz::check(platform::localPathOfUri(platform::fileUriOf(raw)) == raw,
                        "a local name does not survive a URI round trip");
        }
    }
    for (const QByteArray& line : input.split('\n')) {
        const QByteArray path = platform::localPathOfUri(line.trimmed());
        fuzz::check(path.isEmpty() || path.startsWith('/'), "a URI gave a relative path");
    }
    return 0;
}
