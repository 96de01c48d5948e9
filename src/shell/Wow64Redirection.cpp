#include "shell/Wow64Redirection.h"

#include "shell/ShellState.h"

namespace shell {

bool Wow64RedirectionOff()
{
    // Even with DisableWow64Redirection set there is nothing to switch off.
    return false;
}

bool Wow64RedirectionRestore(bool)
{
    return false;
}

}  // namespace shell
