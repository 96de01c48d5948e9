#include "app/ProgramServices.h"

#include "framework/Exceptions.h"
#include "shell/ShellEngine.h"

#include <exception>

namespace {

// The worker pool joins the start-up here once it exists: created after the
// shell functions are loaded and before the engine starts, destroyed after
// the engine is done.
void CreateWorkerPool() {}
void DestroyWorkerPool() {}

}  // namespace

bool ProgramServices::start(QString* error)
{
    try {
        LoadShellFunctions();
        m_functionsLoaded = true;
        CreateWorkerPool();
        InitShellEngine();
        m_engineReady = true;
        return true;
    } catch (const framework::Exception& e) {
        *error = e.message();
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
    } catch (...) {
        *error = QStringLiteral("Unknown error");
    }
    stop();
    return false;
}

void ProgramServices::stop()
{
    if (m_engineReady) {
        m_engineReady = false;
        DoneShellEngine();
    }
    if (m_functionsLoaded) {
        m_functionsLoaded = false;
        DestroyWorkerPool();
        UnloadShellFunctions();
    }
}

ProgramServices::~ProgramServices()
{
    try {
        stop();
    } catch (...) {
        // Shutting down: nothing left to report to.
    }
}
