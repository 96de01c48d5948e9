#pragma once

#include <QObject>

class QSocketNotifier;

namespace app {

// Ends the event loop cleanly when the process receives SIGTERM, SIGINT or
// SIGHUP, so the window is destroyed and the services are stopped as on a
// normal close. The signal handler only writes to a pipe; the quit happens
// on the UI thread when the pipe becomes readable.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

    // Whether a signal asked the program to end. A signal that arrives while
    // a modal box runs during start-up ends that box's loop only; the
    // program checks this before it enters its main loop.
    static bool requested();

private:
    void onSignal();
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace app
