#pragma once

// The switches of the file dialog and its form, one bit per option (the
// component streams them as one 32-bit mask). Which ones the form reads and
// which it writes back is said where they are used.

#include <cstdint>

namespace dialog {

enum TVtOpenSaveOption : std::uint8_t {
    osoAllowMultiselect,
    osoCreatePrompt,
    osoExtensionDifferent,
    osoFileMustExist,
    osoHideReadOnly,
    osoNoChangeDir,
    osoNoDereferenceLinks,
    osoNoReadOnlyReturn,
    osoNoTestFileCreate,
    osoNoValidate,
    osoOverwritePrompt,
    osoReadOnly,
    osoPathMustExist,
    osoShareAware,
    osoShowHelp,
    osoAllowTree,
    osoShowTree,
    osoShowHints,
    osoHideFoldersInListWhenTreeVisible,
    osoOleDrag,
    osoOleDrop,
    osoShowHidden,
    osoFilesCanBeFolders,
};

using TVtOpenSaveOptions = std::uint32_t;
constexpr TVtOpenSaveOptions OpenSaveBit(TVtOpenSaveOption o) { return TVtOpenSaveOptions(1u) << o; }
constexpr bool HasOption(TVtOpenSaveOptions set, TVtOpenSaveOption o) { return (set & OpenSaveBit(o)) != 0; }
constexpr TVtOpenSaveOptions WithOption(TVtOpenSaveOptions set, TVtOpenSaveOption o, bool on)
{
    return on ? (set | OpenSaveBit(o)) : (set & ~OpenSaveBit(o));
}

// The defaults of an open dialog.
inline constexpr TVtOpenSaveOptions kDefaultOpenOptions =
    OpenSaveBit(osoHideReadOnly) | OpenSaveBit(osoAllowTree) | OpenSaveBit(osoShowHints) | OpenSaveBit(osoOleDrag) |
    OpenSaveBit(osoOleDrop) | OpenSaveBit(osoShowHidden);
static_assert(kDefaultOpenOptions == 0x3A8010);

}  // namespace dialog
