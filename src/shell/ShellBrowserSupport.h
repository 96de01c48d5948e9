#pragma once

// Small helpers shared by the files of TShellBrowser.

#include "platform/base/RefCounted.h"
#include "platform/namespace/ShellFolder.h"

namespace shellbrowser {

// The process's desktop folder; a private one before start-up (tests and
// tools that ask early get the same answers).
platform::RefPtr<platform::ShellFolder2> desktopFolder();

}  // namespace shellbrowser
