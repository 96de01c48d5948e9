#include "shell/Wow64Redirection.h"

#include "shell/ShellState.h"

bool Wow64RedirectionOff()
{
    // Even with DisableWow64Redirection set there is nothing to switch off.
    return false;
}

bool Wow64RedirectionRestore(bool)
{
    return false;
}
