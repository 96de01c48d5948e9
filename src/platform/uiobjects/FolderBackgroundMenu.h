#pragma once

#include "platform/uiobjects/VerbContextMenu.h"

#include <QByteArray>

// The menu of a folder's background (no object chosen): paste into the
// folder, make a new folder in it (the caller then opens its name for
// editing), and the folder's properties.
namespace platform {

class FolderBackgroundMenu final : public VerbContextMenu {
public:
    // `folder`: the folder's raw path.
    explicit FolderBackgroundMenu(QByteArray folder);

protected:
    std::vector<MenuVerb> verbs(std::uint32_t flags) override;
    int runVerb(const MenuVerb& verb, const InvokeCommandInfo& info, ContextMenuOutcome& outcome) override;

private:
    QByteArray m_folder;
};

// Makes "New Folder" in `folder` (then "New Folder (2)", ...), never over
// an existing object. 0 or an errno; `made` gets the new folder's path.
int createNewFolder(const QByteArray& folder, QByteArray* made = nullptr);

}  // namespace platform
