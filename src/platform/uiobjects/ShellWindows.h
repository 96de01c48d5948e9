#pragma once

#include "platform/uiobjects/ShellUIObjects.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

class QWidget;

// Windows that verbs of the platform's menus open but only a widget layer
// can draw: the Properties window and the chooser of another application.
// The program installs them once; the list, the tree and the open-file
// dialog all reach them through the verbs, so none of them needs to know
// where the windows live (docs/platform.md, "Properties and Open With").
namespace platform {

class ShellWindows {
public:
    virtual ~ShellWindows() = default;
    // Shows the properties of the objects (absolute paths as text); returns
    // at once, the window gathers its facts in the background.
    virtual void showProperties(QWidget* owner, const QStringList& paths) = 0;
    // Lets the user pick any installed application to open the object at
    // the raw path with, and make it the type's default.
    virtual void chooseApplication(QWidget* owner, const QByteArray& rawPath) = 0;
    // Says why a verb failed (an application that would not start), in a
    // message box of the owner's.
    virtual void reportFailure(QWidget* owner, const QString& message) = 0;
};

// The installed windows; none in tools and tests that install nothing.
std::shared_ptr<ShellWindows> shellWindows();
// Installs `windows` (none removes them); returns the previous ones.
std::shared_ptr<ShellWindows> setShellWindows(std::shared_ptr<ShellWindows> windows);

// The "properties" verb: the installed window shows `paths`; without one
// the outcome hands them to the caller's own step.
int showPropertiesOf(QWidget* owner, const QStringList& paths, ContextMenuOutcome& outcome);

// Hands `message` to the installed windows, when there are any.
void reportVerbFailure(QWidget* owner, const QString& message);

}  // namespace platform
