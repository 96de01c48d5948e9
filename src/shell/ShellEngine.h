#pragma once

// Process-wide start-up and shutdown of the shell namespace engine. They run
// once per process on the main thread, in this order around the program:
//   LoadShellFunctions(); <create the worker pool>; InitShellEngine();
//   ... windows ...
//   DoneShellEngine(); <destroy the worker pool>; UnloadShellFunctions();
// Failures raise framework::EOSError or EShellBrowserError with the message
// the program shows before it ends.

namespace shell {
void LoadShellFunctions();
void InitShellEngine();
void DoneShellEngine();
void UnloadShellFunctions();

}  // namespace shell
