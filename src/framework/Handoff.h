#pragma once

#include <functional>

namespace framework {

// The synchronous hand-off from a worker thread to the user-interface thread.
//
// A worker calls synchronize(f): f is queued for the user-interface thread and
// the worker blocks until it has run there. The user-interface thread runs
// queued calls from its event loop and, on request, from any wait loop
// (runPendingHandoffs), so a user-interface thread that waits for a worker
// never deadlocks with a worker that waits for it.
//
// The user-interface thread is the thread of the QCoreApplication. The
// hand-off opens when the application object is created (or on the first
// call made on its thread) and closes when it is destroyed.

// Runs f on the user-interface thread and waits until it has run.
// - Called on the user-interface thread itself, f runs at once.
// - An exception thrown by f is caught on the user-interface thread (it never
//   crosses Qt's event dispatch) and rethrown here, in the caller's thread.
// - Returns false without running f when there is no user-interface thread to
//   run it: no application object yet, or the application is going away. A
//   call still queued when the application goes away is dropped the same way
//   and its worker is released.
bool synchronize(const std::function<void()>& f);

// Runs the calls queued by workers, in arrival order, on the calling thread,
// which must be the user-interface thread (elsewhere nothing happens).
// Returns the number of calls run. Safe to call from inside a handed-off call.
int runPendingHandoffs();

// True on the user-interface thread.
bool isUiThread();

// Opens the hand-off for the current application object. Idempotent; does
// nothing unless called on the application's thread. The application's
// start-up calls it automatically; call it explicitly only when the
// application object was created before this library was loaded.
void initHandoff();

// Number of calls queued and not yet taken (for diagnostics and tests).
int pendingHandoffCount();

}  // namespace framework
