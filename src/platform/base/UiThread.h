#pragma once

#include <QCoreApplication>
#include <QThread>

// Whether the caller runs on the thread of the application object, where a
// call that waits on a slow volume freezes the window. False in a program
// without an application object (the command-line tool waits by design).
namespace platform {

inline bool onUserInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace platform
