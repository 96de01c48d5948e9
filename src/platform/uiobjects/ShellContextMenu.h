#pragma once

#include "platform/uiobjects/UIObjectTargets.h"
#include "platform/uiobjects/VerbContextMenu.h"

// The context menu of file-system objects (docs/platform.md, "UI objects"):
// open (the default), cut, copy, paste (on one folder), link, delete (to the
// trash), delete permanently (extended), rename (when the caller can),
// properties.
namespace platform {

class ShellContextMenu final : public VerbContextMenu {
public:
    explicit ShellContextMenu(UIObjectTargets targets);

protected:
    std::vector<MenuVerb> verbs(std::uint32_t flags) override;
    int runVerb(const MenuVerb& verb, const InvokeCommandInfo& info, ContextMenuOutcome& outcome) override;

private:
    int open(ContextMenuOutcome& outcome);
    int deleteTargets(QWidget* owner, bool toTrash);
    int linkTargets(QWidget* owner);
    bool all(std::uint32_t attribute, bool needPath = true) const;

    UIObjectTargets m_targets;
};

// Makes a symbolic link to `path` beside it, named "Link to NAME" (then
// "Link to NAME (2)", ...), pointing at NAME relatively so that it keeps
// working when the folder moves. 0 or an errno; `linkPath` gets the link.
int createLinkBeside(const QByteArray& path, QByteArray* linkPath = nullptr);

// Makes a symbolic link in `folder` to `target` (an absolute raw path),
// named like the target (then "stem (2).ext", ...), never over an existing
// object, and announces it. 0 or an errno; `linkPath` gets the link.
int createLinkIn(const QByteArray& folder, const QByteArray& target, QByteArray* linkPath = nullptr);

}  // namespace platform
