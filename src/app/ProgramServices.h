#pragma once

#include <QString>

namespace app {

// The process-wide services around the program's window, started before any
// window exists and stopped after the last one is gone:
//   LoadShellFunctions(); CreateWorkerPool(); InitShellEngine();
//   ... windows ...
//   DoneShellEngine(); DestroyWorkerPool(); UnloadShellFunctions();
class ProgramServices {
public:
    // Starts the services. On failure undoes what was started, sets *error
    // to the message and returns false.
    bool start(QString* error);
    // Stops what start() started; safe to call when nothing was started.
    void stop();
    ~ProgramServices();

private:
    bool m_functionsLoaded = false;
    bool m_engineReady = false;
};

}  // namespace app
