/*
 * These helpers are shared by the namespace tests. folderAt makes a FileSystemFolder for a path,
 * children drains a whole enumeration into owned items, nameOf reads a display name, and
 * sortedNames combines the two into a list that does not depend on listing order.
 */
#pragma once

#include "platform/folders/FileSystemFolder.h"
#include "platform/namespace/ItemPayload.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

// Small helpers shared by the namespace tests.
namespace nstest {

inline platform::RefPtr<platform::FileSystemFolder> folderAt(const QString& path)
{
    // The folder is given the byte form of the path from QFile::encodeName and an empty id list
    // owned by IdListPtr.
    return platform::makeRef<platform::FileSystemFolder>(QFile::encodeName(path),
                                                         platform::IdListPtr(platform::idListEmpty()));
}

// Every child an enumeration with `flags` yields.
inline std::vector<platform::IdListPtr> children(platform::ShellFolder& folder, std::uint32_t flags)
{
    platform::RefPtr<platform::IdListEnumerator> enumerator;
    // The status is ignored. A refused or vanished folder still yields an enumerator that gives
    // nothing, and a null enumerator also ends in an empty vector.
    folder.enumObjects(flags, enumerator);
    std::vector<platform::IdListPtr> items;
    while (enumerator)
        if (platform::IdListPtr item = enumerator->next())
            items.push_back(std::move(item));
        else
            break;
    return items;
}

inline QString nameOf(platform::ShellFolder& folder, const platform::ItemIdList* item,
                      std::uint32_t flags = platform::SHGDN_INFOLDER)
{
    platform::StrRet name;
    // The status is not checked; callers compare only the returned text.
    folder.displayNameOf(item, flags, name);
    return name.text;
}

// Names of the children, sorted, for comparisons against an expected set.
inline QStringList sortedNames(platform::ShellFolder& folder, std::uint32_t flags)
{
    QStringList names;
    for (const auto& item : children(folder, flags))
        names << nameOf(folder, item.get());
    // Sorting makes the comparison independent of the order the directory is read in.
    names.sort();
    return names;
}

}  // namespace nstest
