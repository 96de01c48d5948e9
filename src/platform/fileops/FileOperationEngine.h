#pragma once

// A deletion with toTrash puts each object in the freedesktop trash
// (moveToTrash); the engine's steps find it through this header.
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
//   succeeded, and removes that item's partial copy when it did not;
// - a folder is never copied or moved into itself.
namespace platform {

enum class FileOperationKind : std::uint8_t { Copy, Move, Delete, Rename };

struct FileOperationFlags {
    bool toTrash = false;            // Delete: to the trash instead of permanently
    bool renameOnCollision = false;  // a clash keeps both without asking
    bool filesOnly = false;          // wildcard sources match files only
    bool literalNames = false;       // sources are exact names: a '*' or '?' in one is no mask
};

struct FileOperationRequest {
    FileOperationKind kind = FileOperationKind::Copy;
    // Absolute paths. A last component with '*' or '?' is a mask matched
    // case-insensitively against the folder's entries.
    QStringList sources;
    // Copy, Move: the target folder (created when missing). Rename: the new
    // name, or a full path in the source's folder.
    QString destination;
    FileOperationFlags flags;
};

enum class ConflictAnswer { Replace, Skip, KeepBoth, Cancel };
enum class ErrorAnswer { Retry, Skip, Cancel };

struct ConflictQuestion {
    QString source;
    QString target;
    bool sourceIsFolder = false;
    bool targetIsFolder = false;
    qint64 sourceSize = 0, targetSize = 0;
    qint64 sourceModified = 0, targetModified = 0;  // seconds since the epoch
    // Folder onto folder: Replace means merge the contents.
};

struct ErrorQuestion {
    QString path;
    QString message;  // complete sentence for the user
    int error = 0;    // errno
    bool canRetry = true;
};

struct ConfirmQuestion {
    FileOperationKind kind = FileOperationKind::Delete;
    bool toTrash = false;
    QStringList paths;
};

struct FileOperationProgress {
    qint64 bytesDone = 0, bytesTotal = 0;
    int itemsDone = 0, itemsTotal = 0;
    QString current;  // path being worked on
};

// Called on the engine's thread. Implementations that show dialogs hand the
// question to the UI thread and wait for the answer there; `forAll` may be
// set to apply an answer to the remaining questions of the same kind.
class FileOperationQuestions {
public:
    virtual ~FileOperationQuestions() = default;
    virtual bool confirm(const ConfirmQuestion& question) = 0;
    virtual ConflictAnswer askConflict(const ConflictQuestion& question, bool* forAll) = 0;
    virtual ErrorAnswer askError(const ErrorQuestion& question, bool* forAll) = 0;
    // At most about every kProgressInterval, and once at the end.
    virtual void progress(const FileOperationProgress& state) = 0;
};

struct FileOperationResult {
    int resultCode = 0;    // 0, or the errno of the first failure (ECANCELED on cancel)
    bool aborted = false;  // cancelled, or something skipped at the user's answer
    QStringList failed;    // paths that failed or were skipped, in order
    QStringList created;   // top-level objects made at the destination
};

class FileOperationEngine {
public:
    static constexpr int kProgressIntervalMs = 100;

    explicit FileOperationEngine(FileOperationQuestions& questions);
    ~FileOperationEngine();
    FileOperationEngine(const FileOperationEngine&) = delete;
    FileOperationEngine& operator=(const FileOperationEngine&) = delete;

    FileOperationResult run(const FileOperationRequest& request);
    // Thread-safe: the running operation stops at its next check (between
    // blocks of a file) and cleans up.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // Tests: the copy loop's block size (default 8 MiB), so a cancel can be
    // observed inside a file of modest size.
    void setBlockSize(qint64 bytes) { m_blockSize = bytes; }
    // Tests: report progress after every block.
    void setProgressIntervalMs(int ms) { m_progressIntervalMs = ms; }

private:
    class Run;
    FileOperationQuestions& m_questions;
    std::atomic<bool> m_cancelled{false};
    qint64 m_blockSize = 8 << 20;
    int m_progressIntervalMs = kProgressIntervalMs;
};

}  // namespace platform
