#pragma once

#include "platform/namespace/ShellFolder.h"
#include "platform/uiobjects/ShellUIObjects.h"

#include <QByteArray>

#include <vector>

// The objects a UI object acts on, resolved once when it is made: a menu or
// data object keeps working on what the user selected even when the folder
// changes under it.
namespace platform {

struct UIObjectTarget {
    IdListPtr absolute;        // absolute list
    QByteArray path;           // raw file-system path; empty when the object has none
    QString parsingName;       // the path as text, or the object's parsing name ("computer:///")
    std::uint32_t attributes = 0;
    bool isFolder() const { return attributes & SFGAO_FOLDER; }
};
using UIObjectTargets = std::vector<UIObjectTarget>;

// The attributes the UI objects look at.
inline constexpr std::uint32_t kUIObjectAttributeMask = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_LINK
                                                        | SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANDELETE
                                                        | SFGAO_CANRENAME | SFGAO_CANLINK;

// The outcome that hands the targets to the caller's own step (properties,
// renaming): `request` with the targets' parsing names.
void requestForTargets(const UIObjectTargets& targets, ContextMenuRequest request, ContextMenuOutcome& outcome);

// Targets of children of `folder` (one-item lists, or deeper relative lists
// whose parent the folder can bind). EINVAL when no child is given or a
// child is no object of the folder; ENOENT when one is gone.
int resolveUIObjectTargets(ShellFolder& folder, const std::vector<const ItemIdList*>& children,
                           UIObjectTargets& result);

}  // namespace platform
