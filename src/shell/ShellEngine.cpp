#include "shell/ShellEngine.h"

// Interim bodies until the namespace engine's process state is written.
void LoadShellFunctions() {}
void InitShellEngine() {}
void DoneShellEngine() {}
void UnloadShellFunctions() {}
