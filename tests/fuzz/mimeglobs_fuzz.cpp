// A shared-mime-info globs2 file ("weight:type:pattern[:flags]" a line),
// which any package may install.
#include "FuzzSupport.h"

#include "platform/filetypes/MimeGlobs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    const QList<QByteArray> patterns = platform::parseGlobPatterns(input);
    fuzz::check(patterns.size() <= input.count('\n') + 1, "more patterns than lines");
    for (const QByteArray& pattern : patterns)
        fuzz::check(!pattern.contains(':') && !pattern.contains('\n'), "a pattern holds a field or line separator");
    return 0;
}
