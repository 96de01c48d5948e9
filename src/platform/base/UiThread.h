#pragma once

#include <QCoreApplication>
#include <QThread>

// Whether the caller runs on the thread of the application object: the one
// thread that may touch widgets, windows, the cursor, pixmaps and the
// clipboard, and the one a worker marshals such work to. It only ever
// decides where work runs, never what an answer is. False in a program
// without an application object (the command-line tool).
namespace platform {

// What the caller means to use on that thread.
enum class UiThreadUse {
    EventLoop,  // the application object and its event loop (any application)
    Windows,    // windows, the cursor, pixmaps, the clipboard: a graphical application
};

inline bool onUserInterfaceThread(UiThreadUse use = UiThreadUse::EventLoop)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    // By class name: this floor links Qt Core only.
    return use == UiThreadUse::EventLoop || app->inherits("QGuiApplication");
}

}  // namespace platform
