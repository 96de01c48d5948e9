#pragma once

// A deletion with toTrash puts each object in the freedesktop trash
// (moveToTrash); callers of the engine find it through this header.
#include "platform/fileops/FileOperationControl.h"
#include "platform/fileops/FileOperationTypes.h"
#include "platform/fileops/Trash.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The file-operation engine behind TZavFileOperation: copy, move, delete
// (to the freedesktop trash or permanently) and rename of a list of
// sources. It runs synchronously on the thread that calls run() - normally
// a worker (FileOperationJob), so the window never freezes - and asks every
// question (conflicts, errors, confirmations) through FileOperationQuestions,
// which the dialogs implement and tests replace by a mock. The engine itself
// never spins an event loop.
//
// Data safety rules:
// - an existing object is never replaced without a Replace answer;
// - a file is written under no name (O_TMPFILE) or a hidden temporary name
//   in the destination folder and appears under its final name only when
//   complete; a cancelled or failed file copy leaves nothing behind;
// - a move across volumes deletes a source only after its whole copy
//   succeeded, and then only what it copied, each object only while it is
//   still what was copied (what changed meanwhile stays, and is named); a
//   copy that is not whole never appears under its final name nor
//   replaces anything, and is removed again;
// - a folder is never copied or moved into itself, and such a refused
//   operation makes nothing; an object is never replaced by or merged with
//   itself. Both are told by identity (device and inode), never by the
//   text of paths, which a bind mount or a link makes differ;
// - a hidden build is held by its writer (a lock, not a pid) as long as it
//   is written, and only builds nobody holds are cleared as stale;
// - what a removal cannot remove is named, object by object, and the rest
//   is still removed.
//
// The engine is run() over steps in their own files: a run state shared
// by all (FileOperationRunState_p.h), the scanner, the transfer with its
// copy and move steps, and the delete and rename steps.
namespace platform {

class FileOperationEngine {
public:
    static constexpr int kProgressIntervalMs = kFileOperationProgressIntervalMs;

    explicit FileOperationEngine(FileOperationQuestions& questions);
    ~FileOperationEngine();
    FileOperationEngine(const FileOperationEngine&) = delete;
    FileOperationEngine& operator=(const FileOperationEngine&) = delete;

    FileOperationResult run(const FileOperationRequest& request);
    // Thread-safe: the running operation stops at its next check (between
    // blocks of a file) and cleans up.
    void cancel() { m_control.cancel(); }
    bool isCancelled() const { return m_control.isCancelled(); }
    // Thread-safe: a paused operation waits where it would notice a cancel
    // (between blocks of a file, between objects) until it is resumed; a
    // cancel still stops it.
    void pause() { m_control.pause(); }
    void resume() { m_control.resume(); }
    bool isPaused() const { return m_control.isPaused(); }

    // Tests: the copy loop's block size (default 8 MiB), so a cancel can be
    // observed inside a file of modest size.
    void setBlockSize(qint64 bytes) { m_blockSize = bytes; }
    // Tests: report progress after every block.
    void setProgressIntervalMs(int ms) { m_progressIntervalMs = ms; }

private:
    FileOperationQuestions& m_questions;
    FileOperationControl m_control;
    qint64 m_blockSize = 8 << 20;
    int m_progressIntervalMs = kProgressIntervalMs;
};

}  // namespace platform
