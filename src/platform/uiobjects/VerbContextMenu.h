#pragma once

#include "platform/uiobjects/ShellUIObjects.h"

// The common part of our context menus: each menu names its verbs (with a
// fixed command offset per verb, so an offset means the same verb whatever
// else is shown) and runs them; this base fills entry lists, finds verbs by
// name or offset and answers GetCommandString.
namespace platform {

// Command offsets of the verbs (docs/platform.md, "UI objects").
namespace verboffset {
enum : int {
    Open = 0,
    Cut = 1,
    Copy = 2,
    Paste = 3,
    Link = 4,
    Delete = 5,
    DeletePermanently = 6,
    Rename = 7,
    Properties = 8,
    Undelete = 9,
    NewFolder = 10,
    Print = 11,
    OpenWithOther = 12,
    Count = 13,
    // "Open With" lists one verb per installed application from here on.
    OpenWithFirst = 16,
    OpenWithLimit = 64,
};
}

struct MenuVerb {
    int offset = 0;
    QString verb;
    QString caption;
    QString helpText;
    bool enabled = true;
    bool isDefault = false;
    bool separatorBefore = false;
    QString submenu = {};  // see ContextMenuEntry::submenu
};

class VerbContextMenu : public ContextMenu {
public:
    int queryContextMenu(std::vector<ContextMenuEntry>& menu, int position, int first, int last,
                         std::uint32_t flags, int& usedIds) override;
    int invokeCommand(const InvokeCommandInfo& info, ContextMenuOutcome* outcome) override;
    int getCommandString(int commandOffset, std::uint32_t type, QString& result) override;

protected:
    // The verbs offered under CMF_* `flags`, in menu order.
    virtual std::vector<MenuVerb> verbs(std::uint32_t flags) = 0;
    // Runs an enabled verb.
    virtual int runVerb(const MenuVerb& verb, const InvokeCommandInfo& info, ContextMenuOutcome& outcome) = 0;
};

}  // namespace platform
