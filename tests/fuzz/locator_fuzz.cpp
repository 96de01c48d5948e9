// The dialog's folder locator read from its stored "Pidl" property: one
// mode byte, then a special-folder number or a byte count and the list.
#include "FuzzSupport.h"

#include "dialog/locator/VtShellLocator.h"
#include "framework/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    dialog::TVtShellLocator locator;
    int changes = 0;
    locator.OnChange = [&changes] { ++changes; };
    try {
        locator.ReadPidl(input);
    } catch (const framework::Exception&) {
        fuzz::check(changes == 0 && !locator.HasValue(), "a refused stream changed the locator");
        return 0;
    }
    // An empty list is not stored at all (HasValue); anything else is
    // written back as a stream that reads the same.
    // The folder it names is looked up as the dialog would (reads only).
    locator.IdList();
    locator.Path();
    if (!locator.HasValue())
        return 0;
    const QByteArray written = locator.WritePidl();
    dialog::TVtShellLocator again;
    again.ReadPidl(written);
    fuzz::check(again.WritePidl() == written, "a written locator reads back differently");
    fuzz::check(again.LocatorMode() == locator.LocatorMode() && again.SpecialFolder() == locator.SpecialFolder(),
                "a written locator changed its mode");
    return 0;
}
