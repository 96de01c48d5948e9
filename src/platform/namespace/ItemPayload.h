#pragma once

#include "platform/namespace/ItemIdList.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The bytes inside the items our folders make. Every item starts with a
// kind tag; a file-system item then holds its flags, the d_type it was
// listed with, optionally the stat facts that were at hand when it was made
// (so a size or date needs no second stat), and the raw name bytes from the
// kernel. Volumes, network mounts and trash entries hold a raw path.
// Items may come from elsewhere (a drop, a stored list): readers validate
// sizes and names and reject what is not ours.
namespace platform {

enum class ItemKind : std::uint8_t {
    Invalid = 0,
    Home = 'H',
    Computer = 'C',
    Network = 'N',
    Trash = 'T',
    Volume = 'V',        // a mount point under Computer
    File = 'F',          // a directory entry
    TrashEntry = 'R',    // an entry of a trash "files" directory
    NetworkMount = 'M',  // a network mount under Network
    Search = 'Q',        // a search folder under the Desktop: its scope and words
    Found = 'S',         // a file a search found: its path, facts and context
};

namespace fileflag {
enum : std::uint8_t {
    Folder = 0x01,   // a directory, or a symbolic link to one
    Link = 0x02,     // a symbolic link
    Hidden = 0x04,   // dot name or listed in the folder's .hidden
    HasFacts = 0x08, // the stat facts below are present
};
}

// Stat facts cached in a file item.
struct FileFacts {
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;
    std::uint32_t mode = 0;
};

// A decoded view of a file item; `name` points into the item.
struct FileItemView {
    std::uint8_t flags = 0;
    std::uint8_t dtype = 0;
    bool hasFacts = false;
    FileFacts facts;
    const char* name = nullptr;
    int nameSize = 0;
    QByteArray nameBytes() const { return QByteArray(name, nameSize); }
    bool isFolder() const { return flags & fileflag::Folder; }
};

// Kind of the first item of a list; Invalid for none, the empty list and
// foreign bytes.
ItemKind itemKind(const ItemIdList* item);

IdListPtr makeKindItem(ItemKind kind);
IdListPtr makeFileItem(const char* name, int nameSize, std::uint8_t flags, std::uint8_t dtype,
                       const FileFacts* facts = nullptr);
// Volume, network mount or trash entry with its raw path.
IdListPtr makePathItem(ItemKind kind, const QByteArray& path);

// False when the item is no valid file item (bad size, empty name, a name
// with '/' or NUL, "." or "..").
bool readFileItem(const ItemIdList* item, FileItemView& view);
// The raw path of a volume, network mount or trash entry; empty when the
// item is not of that kind or invalid.
QByteArray readPathItem(const ItemIdList* item, ItemKind kind);

// What a search folder looks for: the words typed, in the folder `scope`
// and below, in names only or in names and contents.
struct SearchSpec {
    QByteArray scope;  // raw absolute path
    QString words;
    bool namesOnly = false;
    // The name the search folder shows for its scope ("Order 1234"); the
    // scope's last name when empty.
    QString scopeName;
};

IdListPtr makeSearchItem(const SearchSpec& spec);
bool readSearchItem(const ItemIdList* item, SearchSpec& spec);

// A file found by a search: its absolute path, the stat facts read when it
// was found (fileflag bits as a file item has them) and a line of context
// around the first match in its contents (empty for a name match).
struct FoundFile {
    QByteArray path;
    std::uint8_t flags = 0;
    FileFacts facts;
    QString context;
    bool isFolder() const { return flags & fileflag::Folder; }
};

IdListPtr makeFoundItem(const FoundFile& found);
bool readFoundItem(const ItemIdList* item, FoundFile& found);

}  // namespace platform
