// Identifier-list bytes from another program: the "Shell IDList Array" of a
// drop or the clipboard, then every list in it walked item by item the way
// the namespace reads them.
#include "FuzzSupport.h"

#include "platform/namespace/ItemIdList.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/namespace/Namespace.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <vector>

namespace {

// Walks a list item by item until a null item or one whose size is zero. Each item must read as a
// child name if readFileItem accepts it. Each of the three path kinds must give an empty or
// absolute path. The walk's item count must equal idListCount, and a clone must match the list
// byte for byte.
void walk(const platform::ItemIdList* list)
{
    // Taken before the walk so the clone's size can be compared with it at the end.
    const std::size_t size = platform::idListSize(list);
    std::size_t items = 0;
    for (const platform::ItemIdList* item = list; item && platform::idItemSize(item) != 0;
         item = platform::idListNext(item)) {
        ++items;
        platform::FileItemView view;
        // readFileItem may refuse an item of another kind; only the names of accepted items are
        // checked.
        if (platform::readFileItem(item, view)) {
            const QByteArray name = view.nameBytes();
            fuzz::check(!name.isEmpty() && !name.contains('/') && !name.contains('\0') && name != "." && name != "..",
                        "a file item was read with a name that is no child name");
        }
        // Every item is read as all three kinds, whatever kind it really is; a refusal must come
        // back as an empty path.
        for (const auto kind : {platform::ItemKind::Volume, platform::ItemKind::NetworkMount,
                                platform::ItemKind::TrashEntry}) {
            const QByteArray path = platform::readPathItem(item, kind);
            fuzz::check(path.isEmpty() || (path.startsWith('/') && !path.contains('\0')),
                        "a path item was read as no absolute path");
        }
    }
    fuzz::check(int(items) == platform::idListCount(list), "the item walk and idListCount disagree");
    platform::IdListPtr clone(platform::idListClone(list));
    fuzz::check(platform::idListSize(clone.get()) == size && platform::idListBytesEqual(clone.get(), list),
                "a clone differs from its list");
    // With 3 items, idListCloneFirst(list, 2) must keep 2; an empty list would ask for -1, so it
    // is skipped.
    if (items > 0) {
        platform::IdListPtr first(platform::idListCloneFirst(list, int(items) - 1));
        fuzz::check(platform::idListCount(first.get()) == int(items) - 1, "idListCloneFirst kept the wrong count");
        fuzz::check(platform::idListLast(list) != nullptr, "a list with items has no last item");
    }
}

}  // namespace

// Input that decodeShellIdListArray refuses ends the run without checks. An accepted parent and
// its children are each walked, each child is joined to the parent and turned into a path, and the
// whole array is encoded and decoded again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    platform::IdListPtr parent;
    std::vector<platform::IdListPtr> children;
    if (!platform::decodeShellIdListArray(input, parent, children))
        return 0;
    walk(parent.get());
    // Borrowed pointers for the encoder; the lists stay owned by children for the whole run.
    std::vector<const platform::ItemIdList*> plain;
    for (const platform::IdListPtr& child : children) {
        walk(child.get());
        // A parent of 4 items joined with a child of 1 must count 5.
        platform::IdListPtr absolute(platform::idListConcat(parent.get(), child.get()));
        fuzz::check(platform::idListCount(absolute.get())
                        == platform::idListCount(parent.get()) + platform::idListCount(child.get()),
                    "a concatenation lost or gained items");
        const QByteArray path = platform::filePathOfIdList(absolute.get());
        fuzz::check(path.isEmpty() || !path.contains('\0'), "a list's path holds a NUL byte");
        plain.push_back(child.get());
    }
    // What was accepted encodes back to lists with the same bytes.
    platform::IdListPtr parent2;
    std::vector<platform::IdListPtr> children2;
    // Encoding takes the lists as decoded, so decoding the result must succeed again.
    fuzz::check(platform::decodeShellIdListArray(platform::encodeShellIdListArray(parent.get(), plain), parent2, children2),
                "an accepted array does not decode after encoding");
    fuzz::check(children2.size() == children.size() && platform::idListBytesEqual(parent.get(), parent2.get()),
                "an accepted array changed in an encode round trip");
    // children2 has the same size as children (checked above), so every index is in range for
    // both.
    for (std::size_t i = 0; i < children.size(); ++i)
        fuzz::check(platform::idListBytesEqual(children[i].get(), children2[i].get()),
                    "a child list changed in an encode round trip");
    return 0;
}
