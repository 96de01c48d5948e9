#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The vocabulary of file operations: what is asked (request, flags), the
// questions the engine asks and their answers, progress and result. Plain
// values, safe to copy between threads. The engine itself is
// FileOperationEngine.h.
namespace platform {

// About how often progress is reported.
constexpr int kFileOperationProgressIntervalMs = 100;

enum class FileOperationKind : std::uint8_t { Copy, Move, Delete, Rename };

struct FileOperationFlags {
    bool toTrash = false;            // Delete: to the trash instead of permanently
    bool renameOnCollision = false;  // a clash keeps both without asking
    bool filesOnly = false;          // wildcard sources match files only
    bool literalNames = false;       // sources are exact names: a '*' or '?' in one is no mask
};

// What became of one top-level object of a finished operation, with what
// it was when the operation ended, so that taking it back can tell whether
// anyone changed it since (docs/platform.md "Undo").
enum class FileOperationStepKind : std::uint8_t {
    Moved,     // from -> to (a move or a rename)
    Copied,    // a new copy at `to` (of `from`)
    Created,   // a new object at `to` (new folder, new file, link)
    Trashed,   // from -> to, `to` being the entry in the trash's files/
    Restored,  // from the trash entry `from` back to `to`
};

struct FileOperationStep {
    FileOperationStepKind kind = FileOperationStepKind::Moved;
    QString from;
    QString to;
    QString trashInfo;  // Trashed: the entry's .trashinfo
    bool folder = false;
    // The object at `to` when the operation ended: identity, and for a
    // file its size and modification time, for a folder a digest of all it
    // held (names, identities, sizes, times, all the way down).
    quint64 device = 0, inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    QByteArray contents;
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
    // Set: the request takes these steps back instead (undo, and redo,
    // which takes back an undo): each object is checked first to be what
    // its step says, and if any is not, nothing is done. Moved goes back
    // to `from`, Trashed is restored from the trash, Copied, Created and
    // Restored go to the trash. `kind` and `sources` are then unused.
    QList<FileOperationStep> takeBack = {};
};

// Rename: the new object takes a name the user chose (renamedName).
enum class ConflictAnswer { Replace, Skip, KeepBoth, Cancel, Rename };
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
    // After a Rename answer to `question`: the name (one component) the new
    // object takes in the target's folder; "" skips the object.
    virtual QString renamedName(const ConflictQuestion& question)
    {
        (void)question;
        return {};
    }
    virtual ErrorAnswer askError(const ErrorQuestion& question, bool* forAll) = 0;
    // An error skipped without asking, by an earlier Skip "for all": a
    // summary at the end still names it.
    virtual void errorSkipped(const ErrorQuestion& question) { (void)question; }
    // At most about every kFileOperationProgressIntervalMs, and once at the end.
    virtual void progress(const FileOperationProgress& state) = 0;
};

struct FileOperationResult {
    int resultCode = 0;    // 0, or the errno of the first failure (ECANCELED on cancel)
    bool aborted = false;  // cancelled, or something skipped at the user's answer
    QStringList failed;    // paths that failed or were skipped, in order
    QStringList created;   // top-level objects made at the destination
    QList<FileOperationStep> done = {};  // what was done, object by object
};

}  // namespace platform
