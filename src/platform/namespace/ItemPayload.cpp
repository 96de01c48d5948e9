#include "platform/namespace/ItemPayload.h"

#include <cstring>

namespace platform {

namespace {

constexpr int kFileHeader = 4;   // kind, flags, dtype, reserved
constexpr int kFactsSize = 24;   // size, seconds, nanoseconds, mode

std::uint8_t byteAt(const ItemIdList* item, int offset) { return idItemData(item)[offset]; }

}  // namespace

ItemKind itemKind(const ItemIdList* item)
{
    if (!item || idItemSize(item) < 3)
        return ItemKind::Invalid;
    switch (static_cast<ItemKind>(byteAt(item, 0))) {
    case ItemKind::Home:
    case ItemKind::Computer:
    case ItemKind::Network:
    case ItemKind::Trash:
    case ItemKind::Volume:
    case ItemKind::File:
    case ItemKind::TrashEntry:
    case ItemKind::NetworkMount:
        return static_cast<ItemKind>(byteAt(item, 0));
    case ItemKind::Invalid:
        break;
    }
    return ItemKind::Invalid;
}

IdListPtr makeKindItem(ItemKind kind)
{
    const std::uint8_t tag = static_cast<std::uint8_t>(kind);
    return IdListPtr(idListMakeItem(&tag, 1));
}

IdListPtr makeFileItem(const char* name, int nameSize, std::uint8_t flags, std::uint8_t dtype,
                       const FileFacts* facts)
{
    const int payload = kFileHeader + (facts ? kFactsSize : 0) + nameSize;
    if (nameSize <= 0 || payload + 2 > 0xFFFF)
        return nullptr;
    IdListPtr list(idListAlloc(std::size_t(payload) + 2 + kIdListTerminatorSize));
    if (!list)
        return nullptr;
    setIdItemSize(list.get(), static_cast<std::uint16_t>(payload + 2));
    std::uint8_t* out = idItemData(list.get());
    out[0] = static_cast<std::uint8_t>(ItemKind::File);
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
    std::memcpy(out + offset, name, std::size_t(nameSize));
    return list;
}

IdListPtr makePathItem(ItemKind kind, const QByteArray& path)
{
    QByteArray payload;
    payload.reserve(path.size() + 1);
    payload.append(char(kind));
    payload.append(path);
    return IdListPtr(idListMakeItem(payload.constData(), std::size_t(payload.size())));
}

bool readFileItem(const ItemIdList* item, FileItemView& view)
{
    if (itemKind(item) != ItemKind::File)
        return false;
    const int payload = idItemSize(item) - 2;
    if (payload < kFileHeader + 1)
        return false;
    const std::uint8_t* in = idItemData(item);
    view.flags = in[1];
    view.dtype = in[2];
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
    view.name = reinterpret_cast<const char*>(in + offset);
    view.nameSize = payload - offset;
    if (std::memchr(view.name, '/', std::size_t(view.nameSize)) || std::memchr(view.name, 0, std::size_t(view.nameSize)))
        return false;
    if ((view.nameSize == 1 && view.name[0] == '.') || (view.nameSize == 2 && view.name[0] == '.' && view.name[1] == '.'))
        return false;
    return true;
}

QByteArray readPathItem(const ItemIdList* item, ItemKind kind)
{
    if (itemKind(item) != kind)
        return {};
    const int payload = idItemSize(item) - 2;
    const char* in = reinterpret_cast<const char*>(idItemData(item));
    QByteArray path(in + 1, payload - 1);
    // A path item always holds an absolute path without NUL bytes.
    if (!path.startsWith('/') || path.contains('\0'))
        return {};
    return path;
}

}  // namespace platform
