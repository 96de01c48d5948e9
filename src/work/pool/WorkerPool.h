#pragma once

#include "work/pool/WorkerThreadPool.h"

namespace work {

// The process-wide worker pool of the shell controls; none before
// CreateWorkerPool and after DestroyWorkerPool.
TWorkerThreadPool* WorkerPool();

// Called by the program's main on its user-interface thread, in this order:
//   LoadShellFunctions(); CreateWorkerPool(); InitShellEngine();
//   ... windows ...
//   DoneShellEngine(); DestroyWorkerPool(); UnloadShellFunctions();
// CreateWorkerPool makes a pool with ComPerThread and MinimumWorkers of four
// per processor; DestroyWorkerPool stops every worker (running hand-offs while
// it waits) and frees it. Both are idempotent.
void CreateWorkerPool();
void DestroyWorkerPool();

}  // namespace work
