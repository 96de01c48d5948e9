#pragma once

#include "platform/uiobjects/UIObjectTargets.h"
#include "platform/uiobjects/VerbContextMenu.h"

// The context menu of Trash entries: restore ("undelete", the default),
// delete for good ("delete") and properties.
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
