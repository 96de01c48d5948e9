// The workspace program: starts the shell services, shows the workspace
// window until it is closed, stops the services. It takes no arguments.
// VANTREL_STALL_LOG=<file> logs the event loop's stalls (framework/StallMeter).
#include "app/FileDeskForm3.h"
#include "app/ProgramServices.h"
#include "app/PropertiesWindow.h"
#include "app/QuitOnSignal.h"
#include "controls/fileops/FileOperationDialogRunner.h"
#include "framework/Application.h"
#include "framework/ErrorBox.h"
#include "framework/StallMeter.h"
#include "platform/uiobjects/ShellWindows.h"

#include <cstdio>

using namespace app;

int main(int argc, char** argv)
{
    framework::Application app(argc, argv);
    // The user's settings live in $XDG_CONFIG_HOME/vantrelfd.
    QCoreApplication::setOrganizationName(QStringLiteral("vantrelfd"));
    QCoreApplication::setApplicationName(QStringLiteral("vantrelfd"));
    QuitOnSignal quitOnSignal;

    ProgramServices services;
    QString error;
    if (!services.start(&error)) {
        // No window exists yet: the message is the program's last word.
        std::fprintf(stderr, "%s\n", qPrintable(framework::errorBoxText(error)));
        framework::showErrorBox(error);
        return 1;
    }

    // VANTREL_STALL_LOG names a file that gets every freeze of the window
    // (for whole-program tests and for users reporting one).
    framework::StallMeter stallMeter(qEnvironmentVariable("VANTREL_STALL_LOG"));
    // Every verb, key, paste and drop asks the user where it must (deleting,
    // replacing) and names what failed; the silent default is the
    // command-line tool's.
    const auto runner = std::make_shared<controls::DialogFileOperationRunner>();
    platform::setFileOperationRunner(runner);
    // Properties and Open With's chooser, for the panels and the file dialog alike.
    installShellWindows();
    {
        TForm3 form;
        form.show();
        if (!QuitOnSignal::requested())
            QApplication::exec();
    }
    // Ended by a signal with work running: the work is cancelled and has
    // cleaned up before the services stop.
    runner->StopAll();
    platform::setShellWindows(nullptr);
    platform::setFileOperationRunner(nullptr);
    services.stop();
    return 0;
}
