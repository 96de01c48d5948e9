// The workspace program: starts the shell services, shows the workspace
// window until it is closed, stops the services.
//   vantrelfd [--open-record] [RECORD-OR-PATH ...]   (vantrelfd --help)
// With a workspace running already in the session, the places go to its
// window and this process ends (app/entry/WorkspaceBus.h).
// VANTREL_STALL_LOG=<file> logs the event loop's stalls (framework/StallMeter).
#include "app/FileDeskForm3.h"
#include "app/ProgramServices.h"
#include "app/PropertiesWindow.h"
#include "app/QuitOnSignal.h"
#include "app/RootFolder.h"
#include "app/entry/CommandLine.h"
#include "app/entry/WorkspaceBus.h"
#include "controls/fileops/FileOperationDialogRunner.h"
#include "framework/Application.h"
#include "framework/ErrorBox.h"
#include "framework/Exceptions.h"
#include "framework/StallMeter.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellWindows.h"

#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

using namespace app;

namespace {

// The places named on the command line, each made absolute here: the
// running workspace that may get them has another working directory.
entry::Places resolveCommandLine(const QStringList& arguments)
{
    QString root;
    try {
        LocateRootFolder(RootFolderSearch::fromEnvironment(), root);
    } catch (const framework::Exception&) {
        root.clear();  // the window says so; paths still open
    }
    return entry::resolvePlaces(arguments, QDir::currentPath(), root);
}

}  // namespace

int main(int argc, char** argv)
{
    // --help and --version need no display, no bus and no services. The
    // arguments are file names: bytes that need not be UTF-8 come through.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << platform::decodeFileName(argv[i], qsizetype(std::strlen(argv[i])));
    const entry::CommandLine commandLine = entry::parseCommandLine(arguments);
    if (commandLine.exitNow) {
        std::fputs(qPrintable(commandLine.output), commandLine.exitCode == 0 ? stdout : stderr);
        return commandLine.exitCode;
    }

    framework::Application app(argc, argv);
    // The user's settings live in $XDG_CONFIG_HOME/vantrelfd.
    QCoreApplication::setOrganizationName(QStringLiteral("vantrelfd"));
    QCoreApplication::setApplicationName(QStringLiteral("vantrelfd"));
    QuitOnSignal quitOnSignal;

    const entry::Places places = resolveCommandLine(commandLine.places);
    for (const QString& problem : places.problems)
        std::fprintf(stderr, "vantrelfd: %s\n", qPrintable(problem));
    entry::LocationInbox inbox;
    entry::WorkspaceBus bus(&inbox);
    QString busNote;
    switch (bus.start(places.paths, commandLine.openRecordField, &busNote)) {
    case entry::WorkspaceBus::Outcome::HandedOff:
        return 0;
    case entry::WorkspaceBus::Outcome::Alone:
        std::fprintf(stderr, "vantrelfd: %s\n", qPrintable(busNote));
        break;
    case entry::WorkspaceBus::Outcome::Owner:
        break;
    }
    // What could not be found is said in the window too, once it started.
    if (!places.problems.isEmpty() || commandLine.openRecordField) {
        entry::LocationRequest request;
        request.problems = places.problems;
        request.openRecordField = commandLine.openRecordField;
        inbox.put(request);
    }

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
        form.SetStartupLocations(places.paths);
        // Requests of other programs (and those that came while the window
        // was being made) reach it from the event loop.
        const auto takeRequests = [&form, &inbox] { form.TakeRequests(inbox.take()); };
        QObject::connect(&inbox, &entry::LocationInbox::arrived, &form, takeRequests, Qt::QueuedConnection);
        QTimer::singleShot(0, &form, takeRequests);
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
