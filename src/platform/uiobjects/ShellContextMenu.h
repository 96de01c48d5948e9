#pragma once

#include "platform/uiobjects/Applications.h"
#include "platform/uiobjects/UIObjectTargets.h"
#include "platform/uiobjects/VerbContextMenu.h"

#include <optional>

// The context menu of file-system objects (docs/platform.md, "UI objects"):
// open (the default), open with (one document: its type's applications,
// "Other Application…" when the program has a chooser), print (when the
// default application has a Print action), cut, copy, paste (on one folder), link, delete (to the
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
    // The one document the menu is for, or none.
    const UIObjectTarget* singleDocument() const;
    // The applications of the document's type, read once per menu so that
    // an offset names the same application when it is run.
    const std::vector<Application>& applications();
    int openWith(const Application& application, QWidget* owner);
    int print(QWidget* owner);
    int deleteTargets(QWidget* owner, bool toTrash);
    int linkTargets(QWidget* owner);
    bool all(std::uint32_t attribute, bool needPath = true) const;

    UIObjectTargets m_targets;
    std::optional<std::vector<Application>> m_applications;
    std::optional<QString> m_printAction;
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
