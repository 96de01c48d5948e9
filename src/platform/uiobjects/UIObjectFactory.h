#pragma once

#include "platform/uiobjects/ShellUIObjects.h"

// The factory behind our folders' uiObjectOf: which UI object each kind of
// child gets. Any thread the folder is used on; failures are errno values.
namespace platform {

class ShellFolder;

// The UI objects our folders hand out, for their uiObjectOf: file-system
// objects get ShellContextMenu, ShellDataObject and ShellInfoTip (one
// object); Trash entries get TrashContextMenu, a data object and
// TrashInfoTip. IExtractImage and unknown ids: ENOTSUP (thumbnails come from
// the thumbnail service).
int fileSystemUIObjectOf(ShellFolder& folder, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                         RefPtr<RefCounted>& result);
int trashUIObjectOf(ShellFolder& folder, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                    RefPtr<RefCounted>& result);

}  // namespace platform
