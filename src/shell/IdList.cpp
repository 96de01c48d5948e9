/*
 * Forwards the identifier-list primitives to platform functions and adds the operations that need
 * a shell folder: comparison, parsing a path and finding an item's path. These go through the
 * desktop folder unless a folder is given.
 */
#include "shell/IdList.h"

#include "platform/folders/DesktopFolder.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/namespace/Namespace.h"
#include "platform/namespace/NamespaceRoots.h"
#include "platform/posix/FileNameCodec.h"
#include "shell/ShellState.h"

#include <cerrno>

namespace shell {

std::size_t IDListSize(PCItemIDList list) { return platform::idListSize(list); }
PItemIDList IDListAlloc(std::size_t size) { return platform::idListAlloc(size); }
PItemIDList IDListClone(PCItemIDList list) { return platform::idListClone(list); }
int IDListCount(PCItemIDList list) { return platform::idListCount(list); }
// A negative count is taken as 0, so the parent formula applied to the empty list (count 0, so n =
// -1) gives the empty list.
PItemIDList IDListCloneFirst(PCItemIDList list, int n) { return platform::idListCloneFirst(list, n < 0 ? 0 : n); }
PItemIDList IDListConcat(PCItemIDList a, PCItemIDList b) { return platform::idListConcat(a, b); }
PItemIDList IDListLast(PItemIDList list) { return platform::idListLast(list); }
PCItemIDList IDListLast(PCItemIDList list) { return platform::idListLast(list); }
void IDListFree(PItemIDList list) { platform::idListFree(list); }

namespace {

platform::RefPtr<platform::ShellFolder2> desktop()
{
    // Helpers may run before start-up (tests, early checks): a private
    // desktop object answers the same.
    return DesktopFolder ? DesktopFolder : platform::createDesktopFolder();
}

}  // namespace

bool IDListEqual(PCItemIDList a, PCItemIDList b)
{
    // Two nones count as equal; a none is never equal to a real list.
    if (!a || !b)
        return a == b;
    return desktop()->compareIds(0, a, b) == 0;
}

// The count test comes first because the empty list (the desktop) has no first item whose kind
// could be read.
bool IsUnderNetwork(PCItemIDList list)
{
    // ILFindChild(NetworkIDList, list): the list starts with the Network item.
    return IDListCount(list) > 0 && platform::itemKind(list) == platform::ItemKind::Network;
}

PItemIDList IDListFromPath(const platform::RefPtr<platform::ShellFolder>& folder, const QString& path, int* error)
{
    int failure = 0;
    PItemIDList list = nullptr;
    if (path.isEmpty()) {
        // No folder parses the empty name: it stands for Computer wherever it is given.
        list = platform::makeKindItem(platform::ItemKind::Computer).release();
        // Releasing an empty result gives none, which is reported as ENOMEM.
        failure = list ? 0 : ENOMEM;
    } else {
        const platform::RefPtr<platform::ShellFolder> parser =
            folder ? folder : platform::RefPtr<platform::ShellFolder>(desktop());
        platform::IdListPtr result;
        failure = parser->parseDisplayName(path, result);
        // A parse that reports success yet yields no list counts as a missing object.
        if (failure == 0 && !result)
            failure = ENOENT;
        if (failure == 0)
            list = result.release();
    }
    // `error` is written on success too, so a reused variable never keeps an earlier failure.
    if (error)
        *error = failure;
    return list;
}

QString PathFromIDList(PCItemIDList list)
{
    if (!list)
        return {};
    // The desktop's own path is its directory, as the shell answers it.
    if (IDListCount(list) == 0)
        return platform::decodeFileName(platform::NamespaceRoots::current().desktopDir);
    return platform::decodeFileName(platform::filePathOfIdList(list));
}

// The item is not consulted: the text is returned exactly as it stands in `value`.
QString StrRetToText(PCItemIDList, const platform::StrRet& value)
{
    return value.text;
}

}  // namespace shell
