#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// An identifier list: a chain of items, each a 16-bit little-endian byte
// count that counts itself followed by opaque bytes, ended by a 16-bit zero.
// The bytes of an item belong to the folder that made it. Lists live in
// malloc'ed memory; whoever receives a new list owns it and frees it with
// idListFree. Items are not aligned: read counts only through these helpers.
struct ItemIdList {
    std::uint8_t bytes[2];
};

constexpr std::size_t kIdListTerminatorSize = 2;

// Byte count of the item at `item` (0 for the terminator).
std::uint16_t idItemSize(const ItemIdList* item);
void setIdItemSize(ItemIdList* item, std::uint16_t size);
// Payload of an item (after its byte count).
inline const std::uint8_t* idItemData(const ItemIdList* item) { return item->bytes + 2; }
inline std::uint8_t* idItemData(ItemIdList* item) { return item->bytes + 2; }

// Whole size including the terminator; 0 for none.
std::size_t idListSize(const ItemIdList* list);
// Number of items; 0 for none and for the empty list.
int idListCount(const ItemIdList* list);
// The item after `item`, or none when `item` is the last one or the end.
const ItemIdList* idListNext(const ItemIdList* item);
ItemIdList* idListNext(ItemIdList* item);
// The last item inside `list` (points into it), or `list` itself when empty.
const ItemIdList* idListLast(const ItemIdList* list);
ItemIdList* idListLast(ItemIdList* list);

// Zero-filled block; none when the allocation fails.
ItemIdList* idListAlloc(std::size_t size);
ItemIdList* idListClone(const ItemIdList* list);
// New list of the first `count` items of `list`.
ItemIdList* idListCloneFirst(const ItemIdList* list, int count);
// New list holding the items of `a` then the items of `b`; either may be none.
ItemIdList* idListConcat(const ItemIdList* a, const ItemIdList* b);
// New one-item list from a payload.
ItemIdList* idListMakeItem(const void* payload, std::size_t payloadSize);
// A new empty list (the desktop).
ItemIdList* idListEmpty();
void idListFree(ItemIdList* list);
// True when the lists have exactly the same bytes (not object identity:
// use the desktop folder's comparison for that).
bool idListBytesEqual(const ItemIdList* a, const ItemIdList* b);

struct IdListDeleter {
    void operator()(ItemIdList* list) const { idListFree(list); }
};
// Owning holder for a list.
using IdListPtr = std::unique_ptr<ItemIdList, IdListDeleter>;

}  // namespace platform
