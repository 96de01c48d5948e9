#pragma once

// The path and file helpers in one include: path shape tests, text helpers,
// file-system facts, shortcuts, dropped file names, window look.
#include "shell/DropData.h"
#include "shell/FileFacts.h"
#include "shell/PathShape.h"
#include "shell/PathText.h"
#include "shell/Shortcuts.h"
#include "shell/WindowLook.h"

namespace shell {

}  // namespace shell
