#pragma once

// Small helpers shared by the files of TShellBrowser.

#include "platform/RefCounted.h"
#include "platform/ShellFolder.h"

namespace shellbrowser {

// The process's desktop folder; a private one before start-up (tests and
// tools that ask early get the same answers).
platform::RefPtr<platform::ShellFolder2> desktopFolder();

}  // namespace shellbrowser
