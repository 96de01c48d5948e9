#pragma once

// Internal to src/shell, not part of its API: small helpers shared by the
// files of TShellBrowser. Nothing outside the folder includes it.

#include "platform/base/RefCounted.h"
#include "platform/namespace/ShellFolder.h"

namespace shell {

// The process's desktop folder; a private one before start-up (tests and
// tools that ask early get the same answers).
platform::RefPtr<platform::ShellFolder2> desktopFolder();

}  // namespace shell
