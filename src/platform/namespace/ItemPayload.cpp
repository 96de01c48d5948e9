/*
 * Encodes and decodes the payloads of the items the folders make, each as a single-item list.
 * Every payload starts with an ItemKind tag byte. File items add a 4-byte header, optional 24
 * bytes of facts, then the raw name. Path items add raw path bytes. Search and found items add
 * length-prefixed fields written by putField and read by takeField. Each reader checks the tag
 * through itemKind, checks lengths before copying, and rejects names or paths that could step
 * outside their place. Multi-byte facts are copied in host byte order.
 */
#include "platform/namespace/ItemPayload.h"

#include <QList>

#include <cstring>

namespace platform {

namespace {

// Byte 0 is the kind, byte 1 the flags, byte 2 the dtype, and byte 3 is written as zero.
constexpr int kFileHeader = 4;   // kind, flags, dtype, reserved
// Facts take 8 + 8 + 4 + 4 = 24 bytes: size, seconds, nanoseconds, mode.
constexpr int kFactsSize = 24;   // size, seconds, nanoseconds, mode

std::uint8_t byteAt(const ItemIdList* item, int offset) { return idItemData(item)[offset]; }

}  // namespace

ItemKind itemKind(const ItemIdList* item)
{
    // The count includes its own 2 bytes, so a count below 3 means there is no tag byte. The
    // terminator's count of 0 makes an empty list Invalid.
    if (!item || idItemSize(item) < 3)
        return ItemKind::Invalid;
    // Only listed tags are returned; any other byte falls out of the switch to Invalid rather than
    // being passed on as an unknown enum value.
    switch (static_cast<ItemKind>(byteAt(item, 0))) {
    case ItemKind::Home:
    case ItemKind::Computer:
    case ItemKind::Network:
    case ItemKind::Trash:
    case ItemKind::Volume:
    case ItemKind::File:
    case ItemKind::TrashEntry:
    case ItemKind::NetworkMount:
    case ItemKind::Search:
    case ItemKind::Found:
        return static_cast<ItemKind>(byteAt(item, 0));
    case ItemKind::Invalid:
        break;
    }
    return ItemKind::Invalid;
}

IdListPtr makeKindItem(ItemKind kind)
{
    const std::uint8_t tag = static_cast<std::uint8_t>(kind);
    // The payload is just the tag, so the item's count is 3.
    return IdListPtr(idListMakeItem(&tag, 1));
}

IdListPtr makeFileItem(const char* name, int nameSize, std::uint8_t flags, std::uint8_t dtype,
                       const FileFacts* facts)
{
    // For example, the name "a.txt" with facts gives a payload of 4 + 24 + 5 = 33, an item count
    // of 35 and a 37-byte block.
    const int payload = kFileHeader + (facts ? kFactsSize : 0) + nameSize;
    if (nameSize <= 0 || payload + 2 > 0xFFFF)
        return nullptr;
    IdListPtr list(idListAlloc(std::size_t(payload) + 2 + kIdListTerminatorSize));
    if (!list)
        return nullptr;
    setIdItemSize(list.get(), static_cast<std::uint16_t>(payload + 2));
    std::uint8_t* out = idItemData(list.get());
    out[0] = static_cast<std::uint8_t>(ItemKind::File);
    // Any HasFacts bit the caller passed is replaced by whether `facts` is given, so the flag
    // always matches the layout.
    out[1] = static_cast<std::uint8_t>((flags & ~fileflag::HasFacts) | (facts ? fileflag::HasFacts : 0));
    out[2] = dtype;
    out[3] = 0;
    int offset = kFileHeader;
    if (facts) {
        std::memcpy(out + offset, &facts->size, 8);
        std::memcpy(out + offset + 8, &facts->modifiedSeconds, 8);
        std::memcpy(out + offset + 16, &facts->modifiedNanoseconds, 4);
        std::memcpy(out + offset + 20, &facts->mode, 4);
        offset += kFactsSize;
    }
    // The name is not NUL-terminated; its length follows from the item's count.
    std::memcpy(out + offset, name, std::size_t(nameSize));
    return list;
}

IdListPtr makePathItem(ItemKind kind, const QByteArray& path)
{
    QByteArray payload;
    payload.reserve(path.size() + 1);
    payload.append(char(kind));
    payload.append(path);
    // No validation happens here; readPathItem checks the path when it is read back. A payload
    // over 65533 bytes yields none.
    return IdListPtr(idListMakeItem(payload.constData(), std::size_t(payload.size())));
}

bool readFileItem(const ItemIdList* item, FileItemView& view)
{
    if (itemKind(item) != ItemKind::File)
        return false;
    const int payload = idItemSize(item) - 2;
    // At least the header and one name byte are required, so an empty name is rejected.
    if (payload < kFileHeader + 1)
        return false;
    const std::uint8_t* in = idItemData(item);
    view.flags = in[1];
    view.dtype = in[2];
    // This bit decides whether the 24 fact bytes come before the name.
    view.hasFacts = in[1] & fileflag::HasFacts;
    int offset = kFileHeader;
    if (view.hasFacts) {
        if (payload < kFileHeader + kFactsSize + 1)
            return false;
        std::memcpy(&view.facts.size, in + offset, 8);
        std::memcpy(&view.facts.modifiedSeconds, in + offset + 8, 8);
        std::memcpy(&view.facts.modifiedNanoseconds, in + offset + 16, 4);
        std::memcpy(&view.facts.mode, in + offset + 20, 4);
        offset += kFactsSize;
    }
    // `name` points into the item, so the view is only usable while the item lives.
    view.name = reinterpret_cast<const char*>(in + offset);
    view.nameSize = payload - offset;
    // A '/' would let a name reach into another directory when joined to a path, and a NUL would
    // cut it short as a C string.
    if (std::memchr(view.name, '/', std::size_t(view.nameSize)) || std::memchr(view.name, 0, std::size_t(view.nameSize)))
        return false;
    // "." and ".." are refused so that joining a name never resolves to the same or the parent
    // folder.
    if ((view.nameSize == 1 && view.name[0] == '.') || (view.nameSize == 2 && view.name[0] == '.' && view.name[1] == '.'))
        return false;
    return true;
}

QByteArray readPathItem(const ItemIdList* item, ItemKind kind)
{
    if (itemKind(item) != kind)
        return {};
    // itemKind has already ensured a count of at least 3, so payload is at least 1 and payload - 1
    // is never negative.
    const int payload = idItemSize(item) - 2;
    const char* in = reinterpret_cast<const char*>(idItemData(item));
    QByteArray path(in + 1, payload - 1);
    // A path item always holds an absolute path without NUL bytes.
    if (!path.startsWith('/') || path.contains('\0'))
        return {};
    return path;
}

namespace {

// Length-prefixed fields after the kind tag: the reader takes each only
// when it lies wholly inside the item.
void putField(QByteArray& out, const QByteArray& field)
{
    // The length is cast to 16 bits. The callers below keep every field at 0x7FFF bytes or less.
    const auto size = static_cast<std::uint16_t>(field.size());
    out.append(char(size & 0xFF)).append(char(size >> 8)).append(field);
}

bool takeField(const char*& in, const char* end, QByteArray& field)
{
    if (end - in < 2)
        return false;
    // The length is little-endian, matching putField.
    const int size = std::uint8_t(in[0]) | (std::uint8_t(in[1]) << 8);
    in += 2;
    // A length running past the end of the item fails instead of reading beyond it.
    if (end - in < size)
        return false;
    field = QByteArray(in, size);
    in += size;
    return true;
}

// The whole item, including its 2-byte count, must fit 16 bits.
bool fitsItem(const QByteArray& payload) { return payload.size() + 2 <= 0xFFFF; }

}  // namespace

IdListPtr makeSearchItem(const SearchSpec& spec)
{
    // With scope at most 0x7FFF bytes and the two text fields cut to 0x1000 bytes each, the
    // payload is at most 2 + 32769 + 4098 + 4098 = 40967 bytes.
    if (!spec.scope.startsWith('/') || spec.scope.size() > 0x7FFF)
        return nullptr;
    QByteArray payload;
    // Bit 0 of byte 1 holds namesOnly.
    payload.append(char(ItemKind::Search)).append(char(spec.namesOnly ? 1 : 0));
    putField(payload, spec.scope);
    putField(payload, spec.words.toUtf8().left(0x1000));
    putField(payload, spec.scopeName.toUtf8().left(0x1000));
    if (!fitsItem(payload))
        return nullptr;
    return IdListPtr(idListMakeItem(payload.constData(), std::size_t(payload.size())));
}

bool readSearchItem(const ItemIdList* item, SearchSpec& spec)
{
    if (itemKind(item) != ItemKind::Search)
        return false;
    const char* in = reinterpret_cast<const char*>(idItemData(item));
    const char* end = in + idItemSize(item) - 2;
    // The tag byte and the flags byte must both be present.
    if (end - in < 2)
        return false;
    spec.namesOnly = in[1] & 1;
    in += 2;
    QByteArray words, scopeName;
    // Fields are read in written order: scope, words, scopeName. Any bytes after them are ignored.
    // On failure, `spec` may already hold namesOnly and scope.
    if (!takeField(in, end, spec.scope) || !takeField(in, end, words) || !takeField(in, end, scopeName))
        return false;
    if (!spec.scope.startsWith('/') || spec.scope.contains('\0'))
        return false;
    spec.words = QString::fromUtf8(words);
    spec.scopeName = QString::fromUtf8(scopeName);
    return true;
}

IdListPtr makeFoundItem(const FoundFile& found)
{
    // A size of at least 2 excludes "/" itself; the path must name something below the root.
    if (!found.path.startsWith('/') || found.path.size() < 2 || found.path.size() > 0x7FFF)
        return nullptr;
    QByteArray payload;
    // HasFacts is cleared because a found item always carries its facts. The layout is tag, flags,
    // 24 fact bytes, path, context.
    payload.append(char(ItemKind::Found)).append(char(found.flags & ~fileflag::HasFacts));
    payload.append(reinterpret_cast<const char*>(&found.facts.size), 8);
    payload.append(reinterpret_cast<const char*>(&found.facts.modifiedSeconds), 8);
    payload.append(reinterpret_cast<const char*>(&found.facts.modifiedNanoseconds), 4);
    payload.append(reinterpret_cast<const char*>(&found.facts.mode), 4);
    putField(payload, found.path);
    putField(payload, found.context.toUtf8().left(0x400));
    if (!fitsItem(payload))
        return nullptr;
    return IdListPtr(idListMakeItem(payload.constData(), std::size_t(payload.size())));
}

bool readFoundItem(const ItemIdList* item, FoundFile& found)
{
    if (itemKind(item) != ItemKind::Found)
        return false;
    const char* in = reinterpret_cast<const char*>(idItemData(item));
    const char* end = in + idItemSize(item) - 2;
    // Tag, flags and facts need 2 + 24 = 26 bytes before the fields.
    if (end - in < 2 + kFactsSize)
        return false;
    found.flags = std::uint8_t(in[1]);
    in += 2;
    std::memcpy(&found.facts.size, in, 8);
    std::memcpy(&found.facts.modifiedSeconds, in + 8, 8);
    std::memcpy(&found.facts.modifiedNanoseconds, in + 16, 4);
    std::memcpy(&found.facts.mode, in + 20, 4);
    in += kFactsSize;
    QByteArray context;
    // On failure, `found` may already hold flags, facts and path.
    if (!takeField(in, end, found.path) || !takeField(in, end, context))
        return false;
    // The path names one file: absolute, no NUL, no "." or ".." step.
    if (!found.path.startsWith('/') || found.path.contains('\0'))
        return false;
    // "/a/b" splits into "", "a", "b". Empty parts pass, while a "." or ".." anywhere rejects the
    // item.
    for (const QByteArray& part : found.path.split('/'))
        if (part == "." || part == "..")
            return false;
    found.context = QString::fromUtf8(context);
    return true;
}

}  // namespace platform
