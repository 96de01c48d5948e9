#pragma once

#include "platform/namespace/ShellFolder.h"

namespace platform {

// A new desktop folder object: the root of the namespace. The process's
// desktop is shared by every thread; a caller that must never wait on a
// slow volume makes a desktop of its own that answers from memory. Apart
// from DesktopFolder.h so that the folders the desktop binds can reach the
// root without depending on the desktop's own class.
RefPtr<ShellFolder2> createDesktopFolder(SlowVolumeAnswers answers = SlowVolumeAnswers::AskTheVolume);

}  // namespace platform
