/*
 * Implements the byte layout of identifier lists. It reads and writes the little-endian item
 * counts and walks items by adding each count to the current address. It also allocates, copies,
 * joins and compares whole lists in calloc'ed blocks. Each walker stops at the first zero count,
 * so the terminator both ends a list and is the whole of an empty one. New blocks come
 * zero-filled, which supplies the terminator after whatever bytes are copied in.
 */
#include "platform/namespace/ItemIdList.h"

#include <cstdlib>
#include <cstring>

namespace platform {

std::uint16_t idItemSize(const ItemIdList* item)
{
    // Assembled byte by byte so it works at any alignment and on any host byte order. For example,
    // bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(item->bytes[0] | (item->bytes[1] << 8));
}

void setIdItemSize(ItemIdList* item, std::uint16_t size)
{
    item->bytes[0] = static_cast<std::uint8_t>(size & 0xFF);
    item->bytes[1] = static_cast<std::uint8_t>(size >> 8);
}

namespace {
const std::uint8_t* at(const ItemIdList* list, std::size_t offset)
{
    // Plain byte arithmetic; no alignment is assumed for the address produced.
    return reinterpret_cast<const std::uint8_t*>(list) + offset;
}
}  // namespace

std::size_t idListSize(const ItemIdList* list)
{
    // A null list gives 0, while an empty list gives 2, which keeps "no list" and "empty list"
    // apart.
    if (!list)
        return 0;
    std::size_t size = 0;
    for (const ItemIdList* item = list; idItemSize(item) != 0;
         item = reinterpret_cast<const ItemIdList*>(at(item, idItemSize(item))))
        size += idItemSize(item);
    // For example, two items of 5 and 7 bytes give 5 + 7 + 2 = 14.
    return size + kIdListTerminatorSize;
}

int idListCount(const ItemIdList* list)
{
    int count = 0;
    for (const ItemIdList* item = list; item && idItemSize(item) != 0;
         item = reinterpret_cast<const ItemIdList*>(at(item, idItemSize(item))))
        ++count;
    return count;
}

const ItemIdList* idListNext(const ItemIdList* item)
{
    // Returns none both at the terminator and when the following item is the terminator, so
    // callers only ever see real items.
    if (!item || idItemSize(item) == 0)
        return nullptr;
    const auto* next = reinterpret_cast<const ItemIdList*>(at(item, idItemSize(item)));
    return idItemSize(next) == 0 ? nullptr : next;
}

ItemIdList* idListNext(ItemIdList* item)
{
    return const_cast<ItemIdList*>(idListNext(static_cast<const ItemIdList*>(item)));
}

const ItemIdList* idListLast(const ItemIdList* list)
{
    if (!list)
        return nullptr;
    const ItemIdList* last = list;
    // For an empty list the body runs once with `list` itself, and the loop then stops, so the
    // terminator's address is returned.
    for (const ItemIdList* item = list; item; item = idListNext(item))
        last = item;
    return last;
}

ItemIdList* idListLast(ItemIdList* list)
{
    return const_cast<ItemIdList*>(idListLast(static_cast<const ItemIdList*>(list)));
}

ItemIdList* idListAlloc(std::size_t size)
{
    // Requests below 2 bytes are raised to the terminator size, so even a zero request yields a
    // valid empty list.
    return static_cast<ItemIdList*>(std::calloc(1, size < kIdListTerminatorSize ? kIdListTerminatorSize : size));
}

ItemIdList* idListClone(const ItemIdList* list)
{
    if (!list)
        return nullptr;
    const std::size_t size = idListSize(list);
    ItemIdList* copy = idListAlloc(size);
    if (copy)
        std::memcpy(copy, list, size);
    return copy;
}

ItemIdList* idListCloneFirst(const ItemIdList* list, int count)
{
    if (!list)
        return nullptr;
    std::size_t bytes = 0;
    const ItemIdList* item = list;
    // A count above the number of items stops at the terminator and copies everything. A count of
    // zero or less copies nothing and gives an empty list.
    for (int i = 0; i < count && idItemSize(item) != 0; ++i) {
        bytes += idItemSize(item);
        item = reinterpret_cast<const ItemIdList*>(at(item, idItemSize(item)));
    }
    // The extra 2 bytes are left as calloc's zeros and serve as the terminator.
    ItemIdList* copy = idListAlloc(bytes + kIdListTerminatorSize);
    if (copy)
        std::memcpy(copy, list, bytes);
    return copy;
}

ItemIdList* idListConcat(const ItemIdList* a, const ItemIdList* b)
{
    std::size_t sizeA = idListSize(a);
    const std::size_t sizeB = idListSize(b);
    // a's terminator is dropped only when b follows, and b's terminator then ends the result. For
    // example, a of 14 bytes and b of 9 bytes give 12 + 9 = 21. Two nulls give a size of 0, which
    // idListAlloc turns into an empty list.
    if (a && b)
        sizeA -= kIdListTerminatorSize;
    ItemIdList* result = idListAlloc(sizeA + sizeB);
    if (!result)
        return nullptr;
    auto* out = reinterpret_cast<std::uint8_t*>(result);
    if (a)
        std::memcpy(out, a, sizeA);
    if (b)
        std::memcpy(out + sizeA, b, sizeB);
    return result;
}

ItemIdList* idListMakeItem(const void* payload, std::size_t payloadSize)
{
    // The stored count includes its own 2 bytes and must fit 16 bits, so a payload can be at most
    // 65533 bytes.
    if (payloadSize + 2 > 0xFFFF)
        return nullptr;
    ItemIdList* list = idListAlloc(payloadSize + 2 + kIdListTerminatorSize);
    if (!list)
        return nullptr;
    setIdItemSize(list, static_cast<std::uint16_t>(payloadSize + 2));
    if (payloadSize)
        std::memcpy(idItemData(list), payload, payloadSize);
    return list;
}

ItemIdList* idListEmpty() { return idListAlloc(kIdListTerminatorSize); }

void idListFree(ItemIdList* list) { std::free(list); }

bool idListBytesEqual(const ItemIdList* a, const ItemIdList* b)
{
    // Two nulls are equal; one null and one list are not.
    if (!a || !b)
        return a == b;
    const std::size_t size = idListSize(a);
    // Sizes are compared first, so memcmp never reads past the shorter list.
    return size == idListSize(b) && std::memcmp(a, b, size) == 0;
}

}  // namespace platform
