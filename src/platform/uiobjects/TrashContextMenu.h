#pragma once

#include "platform/uiobjects/UIObjectTargets.h"
#include "platform/uiobjects/VerbContextMenu.h"

// The context menu of Trash entries: restore ("undelete", the default),
// delete for good ("delete") and properties.
// Threads: the user-interface thread. Entries on slow volumes are never
// touched here: they are restored on their volume's threads (the verb
// returns before they are back) and deleted through the file-operation
// runner after the local entries, which never wait for them.
namespace platform {

class TrashContextMenu final : public VerbContextMenu {
public:
    // Targets' paths are the entries' paths (".../files/NAME").
    explicit TrashContextMenu(UIObjectTargets targets);

protected:
    std::vector<MenuVerb> verbs(std::uint32_t flags) override;
    int runVerb(const MenuVerb& verb, const InvokeCommandInfo& info, ContextMenuOutcome& outcome) override;

private:
    int restore();
    int erase(QWidget* owner);

    UIObjectTargets m_targets;
};

}  // namespace platform
