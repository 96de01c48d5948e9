#pragma once

#include <cstdint>

// The values the components test, kept equal to the Windows shell's so that
// the rules built on them read the same in code.
namespace platform {

// Attribute bits of a namespace object (attributesOf).
enum : std::uint32_t {
    SFGAO_CANCOPY = 0x00000001,
    SFGAO_CANMOVE = 0x00000002,
    SFGAO_CANLINK = 0x00000004,
    SFGAO_STORAGE = 0x00000008,
    SFGAO_CANRENAME = 0x00000010,
    SFGAO_CANDELETE = 0x00000020,
    SFGAO_HASPROPSHEET = 0x00000040,
    SFGAO_DROPTARGET = 0x00000100,
    SFGAO_CAPABILITYMASK = 0x00000177,
    SFGAO_ENCRYPTED = 0x00002000,
    SFGAO_ISSLOW = 0x00004000,
    SFGAO_GHOSTED = 0x00008000,
    SFGAO_LINK = 0x00010000,
    SFGAO_SHARE = 0x00020000,
    SFGAO_READONLY = 0x00040000,
    SFGAO_HIDDEN = 0x00080000,
    SFGAO_DISPLAYATTRMASK = 0x000FC000,
    SFGAO_NONENUMERATED = 0x00100000,
    SFGAO_NEWCONTENT = 0x00200000,
    SFGAO_STREAM = 0x00400000,
    SFGAO_STORAGEANCESTOR = 0x00800000,
    SFGAO_VALIDATE = 0x01000000,
    SFGAO_REMOVABLE = 0x02000000,
    SFGAO_COMPRESSED = 0x04000000,
    SFGAO_BROWSABLE = 0x08000000,
    SFGAO_FILESYSANCESTOR = 0x10000000,
    SFGAO_FOLDER = 0x20000000,
    SFGAO_FILESYSTEM = 0x40000000,
    SFGAO_HASSUBFOLDER = 0x80000000,
    SFGAO_CONTENTSMASK = 0x80000000,
};

// Kinds of display name (displayNameOf).
enum : std::uint32_t {
    SHGDN_NORMAL = 0x0000,
    SHGDN_INFOLDER = 0x0001,
    SHGDN_FOREDITING = 0x1000,
    SHGDN_FORADDRESSBAR = 0x4000,
    SHGDN_FORPARSING = 0x8000,
};

// What an enumeration lists (enumObjects).
enum : std::uint32_t {
    SHCONTF_FOLDERS = 0x0020,
    SHCONTF_NONFOLDERS = 0x0040,
    SHCONTF_INCLUDEHIDDEN = 0x0080,
    // Ours: every file item carries its stat facts, so that sizes and dates
    // of a folder listed on a worker need no stat where they are shown.
    SHCONTF_WITHFACTS = 0x40000000,
};

// Default column states (defaultColumnState).
enum : std::uint32_t {
    SHCOLSTATE_TYPE_STR = 0x0001,
    SHCOLSTATE_TYPE_INT = 0x0002,
    SHCOLSTATE_TYPE_DATE = 0x0003,
    SHCOLSTATE_TYPEMASK = 0x000F,
    SHCOLSTATE_ONBYDEFAULT = 0x0010,
    SHCOLSTATE_SLOW = 0x0020,
    SHCOLSTATE_EXTENDED = 0x0040,
    SHCOLSTATE_SECONDARYUI = 0x0080,
    SHCOLSTATE_HIDDEN = 0x0100,
};

// Column alignment in ShellDetails::format.
enum : int {
    LVCFMT_LEFT = 0,
    LVCFMT_RIGHT = 1,
    LVCFMT_CENTER = 2,
};

}  // namespace platform
