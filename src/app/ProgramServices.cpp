/*
 * Brings up the shell functions, the worker pool and the shell engine in that order, and takes
 * them down in reverse. Two flags record how far start() got, so stop() undoes only that much and
 * does nothing when called again.
 */
#include "app/ProgramServices.h"

#include "framework/Exceptions.h"
#include "shell/ShellEngine.h"
#include "work/pool/WorkerPool.h"

#include <exception>

namespace app {

using namespace shell;

// Any exception from the steps becomes the message in *error, so error must point to a string;
// stop() then undoes what the flags show was reached.
bool ProgramServices::start(QString* error)
{
    try {
        LoadShellFunctions();
        m_functionsLoaded = true;
        // The pool exists before the engine starts and outlives it.
        work::CreateWorkerPool();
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
    // The pool goes before the functions, the reverse of start().
    if (m_functionsLoaded) {
        m_functionsLoaded = false;
        work::DestroyWorkerPool();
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

}  // namespace app
