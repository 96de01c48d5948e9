#pragma once

#include "platform/fileops/SlowVolumeTrash.h"

#include <vector>

// Internal to SlowVolumeTrash: reads the trash folders of one slow volume
// in a child process. A call on a volume whose server stopped answering
// waits in the kernel, and a FUSE call that the server already received
// cannot be interrupted, not even by the end of the process: a thread of
// ours stuck there would keep the program from ever ending. The child is
// the one that waits; this side only reads a pipe, which the end of the
// program interrupts. The child keeps no descriptor of ours open.
//
// Threads: the volume's own threads (it blocks for as long as the volume
// does). Failures: false when no child could be started or it ended
// without a full answer; `found` is then left alone.
namespace platform::trash {

bool readSlowTrashFolders(const SlowTrashVolume& volume, std::vector<SlowTrashEntry>& found);

}  // namespace platform::trash
