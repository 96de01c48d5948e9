#pragma once

// Operations on item identifier lists that every part of the engine uses
// instead of touching the byte layout (platform/ItemIdList.h). Lists live in
// malloc'ed memory; whoever receives a new list owns it and frees it with
// IDListFree. All of them may run on any thread for distinct lists.

#include "platform/base/RefCounted.h"
#include "platform/namespace/ItemIdList.h"
#include "platform/namespace/ShellFolder.h"

#include <QString>

#include <cstddef>

namespace shell {

using PItemIDList = platform::ItemIdList*;
using PCItemIDList = const platform::ItemIdList*;

// Byte size including the terminator; 0 for none.
std::size_t IDListSize(PCItemIDList list);
// Zero-filled block of `size` bytes; none when the allocation fails.
PItemIDList IDListAlloc(std::size_t size);
// Copy; none for none.
PItemIDList IDListClone(PCItemIDList list);
// Number of items; 0 for the empty list (the desktop) and for none.
int IDListCount(PCItemIDList list);
// Copy of the first n items: 0 gives the empty list, n at or above the
// count a full copy. The parent of an absolute list is
// IDListCloneFirst(list, IDListCount(list) - 1).
PItemIDList IDListCloneFirst(PCItemIDList list, int n);
// New list with the items of a followed by those of b; either may be none.
PItemIDList IDListConcat(PCItemIDList a, PCItemIDList b);
// Pointer to the last item inside `list` (not a new list); the list itself
// when it is empty, none for none.
PItemIDList IDListLast(PItemIDList list);
PCItemIDList IDListLast(PCItemIDList list);
// Frees a list; none is allowed.
void IDListFree(PItemIDList list);
// True when the desktop folder's comparison of the two absolute lists is
// exactly 0: the same object, even when reached through different routes.
bool IDListEqual(PCItemIDList a, PCItemIDList b);
// True when the absolute list lies below (or is) the Network folder.
bool IsUnderNetwork(PCItemIDList list);

// A path parsed into a new list: relative to `folder`, or absolute when
// `folder` is none. The empty path gives the Computer list, with or without
// a folder. There are no drive letters on Linux: a two-character path such
// as "C:" is parsed as the relative name it is (and is relative to the
// current directory when no folder is given, like every relative path). On
// failure the result is none and `error`, when given, holds the reason (an
// errno value); on success it holds 0. errno itself is left alone.
PItemIDList IDListFromPath(const platform::RefPtr<platform::ShellFolder>& folder, const QString& path,
                           int* error = nullptr);
inline PItemIDList IDListFromPath(const QString& path, int* error = nullptr)
{
    return IDListFromPath({}, path, error);
}
// File-system path of an absolute list; empty when the object has none
// (Desktop, Computer, Network, Trash) and for none.
QString PathFromIDList(PCItemIDList list);
// Text of a display name handed out for the item `list`; empty on failure.
QString StrRetToText(PCItemIDList list, const platform::StrRet& value);

}  // namespace shell
