#pragma once

// Which objects a shell view shows: the show options shared by the shell
// list and the shell tree (each passes its own option bits). Runs on the
// thread of the browser it is given; reads only facts the enumeration
// already carries (no disk access). Never raises.

#include <cstdint>

namespace shell {
class TShellBrowser;
}

namespace controls {

// Option bits of the shell views.
inline constexpr std::uint16_t kShowNethood = 0x0001;
inline constexpr std::uint16_t kShowRecycleBin = 0x0002;
inline constexpr std::uint16_t kShowErrorMessages = 0x0004;
inline constexpr std::uint16_t kShowHidden = 0x0008;
inline constexpr std::uint16_t kShowFiles = 0x0010;
inline constexpr std::uint16_t kShowContextMenuOnTop = 0x0020;
inline constexpr std::uint16_t kColorCompressed = 0x0040;
inline constexpr std::uint16_t kColorEncrypted = 0x0080;
inline constexpr std::uint16_t kNoFillOnStartup = 0x0100;
inline constexpr std::uint16_t kDefaultShowOptions = kShowNethood | kShowRecycleBin | kShowFiles;

// Whether the browser's current object may be shown under `options`.
bool PassesShowOptions(shell::TShellBrowser& browser, std::uint16_t options);

}  // namespace controls
