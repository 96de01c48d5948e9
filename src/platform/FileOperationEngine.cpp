/*
 * Carries out one file request (copy, move, delete or rename) on POSIX paths, asking the caller's
 * question object about conflicts, errors and confirmation, and reporting progress as it goes.
 * FileOperationEngine::run builds a Run, which holds all per-request state: the result, the
 * progress, remembered "for all" answers and the stop flag. A copy or move first expands masks in
 * the sources, then scans each source tree with lstat to count items and bytes, then copies or
 * renames from the scanned Node trees, so later steps reuse those facts instead of calling stat
 * again. New folders are filled under a temporary name and renamed into place once full, small
 * files in a fresh folder are copied on several threads, and a move across volumes copies and only
 * then removes the source.
 */
#include "platform/FileOperationEngine.h"

#include "platform/FileNameCodec.h"
#include "platform/FileOperationEngineIo.h"
#include "platform/PosixPath.h"

#include <QRegularExpression>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using fileops::errorText;
namespace io = fileops;

// Regular files of at most this many bytes (1 MiB) are candidates for the multi-threaded copy into
// a freshly made folder.
constexpr qint64 kParallelFileSize = 1 << 20;
// With fewer candidates than this, copySmallFilesInParallel returns at once and every file goes
// through copyNode one by one.
constexpr std::size_t kParallelMinimumFiles = 8;

// One object found below a source, with the facts read once while
// counting (the copy needs no second stat).
struct Node {
    // The encoded path as scanned; it is joined from the source and the listed names.
    QByteArray path;
    // Filled by lstat, so a symbolic link describes the link itself, never its target.
    struct stat st {};
    int listError = 0;  // folder that could not be listed
    // Filled only for folders that could be listed; a child that vanished between listing and
    // lstat is left out.
    std::vector<Node> children;
    bool isDir() const { return S_ISDIR(st.st_mode); }
};

// Ok from askError means "retry the step". Skipped comes only from a conflict answered Skip,
// Failed from an error the user skipped, and Cancelled always goes with m_stop being set.
enum class Status { Ok, Skipped, Failed, Cancelled };

// Paths travel as encoded bytes; every text shown to the user or put in the result is decoded
// here.
QString shown(const QByteArray& path) { return decodeFileName(path); }

QString lastName(const QByteArray& path) { return decodeFileName(posix::lastComponent(path)); }

// Only the last path component is ever tested, so a "*" or "?" in a parent folder name is taken
// literally.
bool isMask(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

}  // namespace

// Lives on the stack for one run() call, so remembered answers and the stop flag never reach the
// next request.
class FileOperationEngine::Run {
public:
    // Keeps references only: the engine, its question object and the request must all outlive
    // execute.
    Run(FileOperationEngine& engine, const FileOperationRequest& request)
        : m_engine(engine), m_questions(engine.m_questions), m_request(request)
    {
    }

    // Expansion can already be cancelled by an answer, and then nothing is touched. Every path
    // ends in finish, so the final forced progress report is always sent.
    FileOperationResult execute()
    {
        const QList<QByteArray> sources = expandSources();
        if (m_stop)
            return finish();
        switch (m_request.kind) {
        case FileOperationKind::Copy:
        case FileOperationKind::Move:
            transferAll(sources, m_request.kind == FileOperationKind::Move);
            break;
        case FileOperationKind::Delete:
            deleteAll(sources);
            break;
        case FileOperationKind::Rename:
            renameOne(sources);
            break;
        }
        return finish();
    }

private:
    // ---- answers, errors, progress ------------------------------------

    bool cancelled()
    {
        // Once a cancel is seen, m_stop stays set and later calls return at once without polling
        // the engine again.
        if (!m_stop && m_engine.isCancelled())
            stopCancelled();
        return m_stop;
    }

    void stopCancelled()
    {
        m_stop = true;
        m_result.aborted = true;
        // The first recorded code wins: a cancel after a failure keeps the failure's errno as the
        // result code.
        if (!m_result.resultCode)
            m_result.resultCode = ECANCELED;
    }

    void recordFailure(const QByteArray& path, int error)
    {
        // An error of 0 becomes EIO, so resultCode is non-zero after any failure.
        m_result.failed.append(shown(path));
        if (!m_result.resultCode)
            m_result.resultCode = error ? error : EIO;
    }

    // Asks what to do about a failed step: Ok means retry it.
    Status askError(const QByteArray& path, const QString& message, int error, bool canRetry = true)
    {
        ErrorAnswer answer;
        // A remembered answer is reused unless it is Retry and this step cannot be retried. Retry
        // itself is never remembered, so "for all" only ever stores Skip or Cancel. Example: Skip
        // with "for all" makes every later error Failed without a question.
        if (m_errorForAll && !(*m_errorForAll == ErrorAnswer::Retry && !canRetry)) {
            answer = *m_errorForAll;
        } else {
            bool forAll = false;
            answer = m_questions.askError({shown(path), message, error, canRetry}, &forAll);
            if (forAll && answer != ErrorAnswer::Retry)
                m_errorForAll = answer;
        }
        // Retry on a step that cannot be retried, or after a cancel, falls through and is treated
        // like Skip.
        if (answer == ErrorAnswer::Retry && canRetry && !cancelled())
            return Status::Ok;
        // A cancel raised on the engine while the question was open counts like the Cancel answer.
        if (answer == ErrorAnswer::Cancel || m_engine.isCancelled()) {
            recordFailure(path, error);
            stopCancelled();
            return Status::Cancelled;
        }
        recordFailure(path, error);
        return Status::Failed;
    }

    // Runs `step` (answering 0 or an errno) until it succeeds or the user
    // skips or cancels.
    template <class Step>
    Status attempt(const QByteArray& path, const QString& what, Step step, bool canRetry = true)
    {
        // Example: the step returns EACCES and the user answers Retry, so the loop runs the step
        // again; answering Skip returns Failed with the path in result.failed.
        for (;;) {
            if (cancelled())
                return Status::Cancelled;
            const int error = step();
            if (!error)
                return Status::Ok;
            // ECANCELED is taken as a cancel only when the engine really was cancelled; otherwise
            // it is an ordinary error and is asked about.
            if (error == ECANCELED && m_engine.isCancelled()) {
                stopCancelled();
                return Status::Cancelled;
            }
            // `what` carries %1 for the shown path and %2 for the error text.
            const QString message = what.arg(shown(path), errorText(error));
            const Status status = askError(path, message, error, canRetry);
            if (status != Status::Ok)
                return status;
        }
    }

    void reportProgress(bool force = false)
    {
        using Clock = std::chrono::steady_clock;
        const auto now = Clock::now();
        // Reports are throttled to one per m_progressIntervalMs; force bypasses this for the
        // totals after scanning and for the final report.
        if (!force && now - m_lastProgress < std::chrono::milliseconds(m_engine.m_progressIntervalMs))
            return;
        m_lastProgress = now;
        m_questions.progress(m_progress);
    }

    bool addBytes(qint64 bytes)
    {
        m_progress.bytesDone += bytes;
        reportProgress();
        // The io copy callbacks use this result: false stops a file in mid-copy, which then
        // returns ECANCELED.
        return !m_engine.isCancelled();
    }

    void itemDone(const QByteArray& path)
    {
        ++m_progress.itemsDone;
        m_progress.current = shown(path);
        reportProgress();
    }

    FileOperationResult finish()
    {
        // Catches a cancel that arrived after the last check, so the result still says aborted
        // with ECANCELED.
        if (m_engine.isCancelled() && !m_result.aborted)
            stopCancelled();
        reportProgress(true);
        return m_result;
    }

    // ---- sources --------------------------------------------------------

    QList<QByteArray> expandSources()
    {
        QList<QByteArray> out;
        for (const QString& source : m_request.sources) {
            // Request sources are display strings; a mask name expands to the matching entries of
            // its parent folder, and any other source must be absolute.
            const QByteArray path = encodeFileName(source);
            const QByteArray name = posix::lastComponent(path);
            if (isMask(decodeFileName(name))) {
                expandMask(posix::parentPath(path), decodeFileName(name), out);
                continue;
            }
            if (!path.startsWith('/')) {
                // A relative path cannot be retried: Skip drops it, while Cancel ends expansion
                // and returns what was gathered so far.
                askError(path, QStringLiteral("Cannot use \"%1\": the path is not absolute.").arg(source),
                         EINVAL, false);
                if (m_stop)
                    return out;
                continue;
            }
            out.append(path);
        }
        return out;
    }

    void expandMask(const QByteArray& dir, const QString& mask, QList<QByteArray>& out)
    {
        // Names are decoded before matching and case is ignored, so the mask "*.TXT" matches
        // "a.txt".
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask),
                                         QRegularExpression::CaseInsensitiveOption);
        posix::Fd fd = posix::openDirectory(dir);
        // fdopendir takes over the descriptor, so it is released from the Fd and later closed by
        // closedir.
        DIR* handle = fd ? ::fdopendir(fd.release()) : nullptr;
        if (!handle) {
            askError(dir, QStringLiteral("Cannot read the folder \"%1\": %2.").arg(shown(dir), errorText(errno)),
                     errno, false);
            return;
        }
        QList<QByteArray> found;
        while (dirent* entry = ::readdir(handle)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            if (!pattern.match(decodeFileName(name)).hasMatch())
                continue;
            const QByteArray path = posix::joinPath(dir, name);
            struct stat st;
            // With filesOnly, entries that lstat shows to be folders are dropped; an entry whose
            // lstat fails is kept.
            if (m_request.flags.filesOnly && ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                continue;
            found.append(path);
        }
        ::closedir(handle);
        // readdir order is arbitrary, so each mask's matches are sorted as byte strings; sources
        // given directly keep the request's order.
        std::sort(found.begin(), found.end());
        out += found;
    }

    // Reads a source and everything below it; counts items and bytes.
    bool scan(const QByteArray& path, Node& node)
    {
        // Depth-first: each object counts one item and regular files add their size. False only
        // when lstat of this path fails, with errno left for the caller; an unopenable folder
        // still counts and keeps listError.
        node.path = path;
        if (::lstat(path.constData(), &node.st) != 0)
            return false;
        ++m_progress.itemsTotal;
        if (S_ISREG(node.st.st_mode))
            m_progress.bytesTotal += node.st.st_size;
        if (!node.isDir())
            return true;
        posix::Fd fd = posix::openDirectory(path);
        DIR* handle = fd ? ::fdopendir(fd.release()) : nullptr;
        if (!handle) {
            node.listError = errno;
            return true;
        }
        // All names are read and the handle closed before recursing, so at most one directory
        // handle is open at a time however deep the tree.
        std::vector<QByteArray> names;
        while (dirent* entry = ::readdir(handle)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            names.emplace_back(entry->d_name);
        }
        ::closedir(handle);
        node.children.reserve(names.size());
        for (const QByteArray& name : names) {
            // A cancel leaves a partial tree behind; the caller checks the cancel flag before
            // copying anything.
            if (m_engine.isCancelled())
                break;
            Node child;
            // A child that vanished since the listing is simply not there.
            if (scan(posix::joinPath(path, name), child))
                node.children.push_back(std::move(child));
        }
        return true;
    }

    // ---- copy and move ---------------------------------------------------

    void transferAll(const QList<QByteArray>& sources, bool move)
    {
        QByteArray dest = encodeFileName(m_request.destination);
        // Trailing slashes are trimmed but "/" itself stays: "/data//" becomes "/data".
        while (dest.size() > 1 && dest.endsWith('/'))
            dest.chop(1);
        if (!dest.startsWith('/')) {
            askError(dest, QStringLiteral("Cannot use \"%1\" as the destination: the path is not absolute.")
                               .arg(m_request.destination), EINVAL, false);
            return;
        }
        struct stat destStat;
        // A missing destination is created with makePath and checked again; anything else that is
        // not a folder is asked about, and Retry checks it again.
        while (::stat(dest.constData(), &destStat) != 0 || !S_ISDIR(destStat.st_mode)) {
            if (errno == ENOENT) {
                if (attempt(dest, QStringLiteral("Cannot create the folder \"%1\": %2."),
                            [&] { return makePath(dest); }) != Status::Ok)
                    return;
                continue;
            }
            const int error = S_ISDIR(destStat.st_mode) ? errno : ENOTDIR;
            if (askError(dest, QStringLiteral("Cannot use \"%1\" as the destination: %2.")
                                   .arg(shown(dest), errorText(error)), error) != Status::Ok)
                return;
        }

        std::vector<Node> roots;
        for (const QByteArray& source : sources) {
            Node node;
            // A source that cannot be lstat'ed is asked about; Retry scans it again, and Skip
            // clears its path so it is left out of roots.
            while (!scan(source, node)) {
                const int error = errno;
                if (askError(source, QStringLiteral("Cannot find \"%1\": %2.").arg(shown(source), errorText(error)),
                             error) != Status::Ok) {
                    node.path.clear();
                    break;
                }
            }
            if (m_stop)
                return;
            if (!node.path.isEmpty())
                roots.push_back(std::move(node));
        }
        // The totals are complete now, so they are reported before any byte is copied.
        reportProgress(true);

        for (Node& node : roots) {
            if (cancelled())
                return;
            const QByteArray name = posix::lastComponent(node.path);
            // Copying a folder into itself or below it would recurse into what it creates, so this
            // is refused without retry.
            if (node.isDir() && io::isSameOrInside(dest, node.path)) {
                askError(node.path,
                         QStringLiteral("Cannot %1 \"%2\": the destination folder is inside the source folder.")
                             .arg(move ? QStringLiteral("move") : QStringLiteral("copy"), lastName(node.path)),
                         EINVAL, false);
                continue;
            }
            const QByteArray target = posix::joinPath(dest, name);
            // The object would land on itself because the destination is its own parent folder.
            if (target == node.path) {
                if (move) {
                    itemDone(node.path);  // already where it should go
                    continue;
                }
                // A copy into its own folder is a duplicate beside it.
                const QByteArray copyName = io::keepBothName(dest, name, node.isDir());
                std::vector<QByteArray> created;
                if (copyNode(node, dest, copyName, false, created) == Status::Ok)
                    m_result.created.append(shown(posix::joinPath(dest, copyName)));
                continue;
            }
            if (move)
                moveTop(node, dest, name);
            else
                copyTop(node, dest, name);
        }
    }

    static int makePath(const QByteArray& path)
    {
        QByteArray built;
        for (const QByteArray& part : path.split('/')) {
            if (part.isEmpty())
                continue;
            built += "/" + part;
            if (::mkdir(built.constData(), 0777) != 0 && errno != EEXIST)
                return errno;
        }
        return 0;
    }

    void copyTop(Node& node, const QByteArray& dest, const QByteArray& name)
    {
        // The top object is recorded when it copied fully, or when something of it stayed in place
        // (a folder installed with skipped parts).
        std::vector<QByteArray> created;
        QByteArray finalName = name;
        const Status status = copyNode(node, dest, name, false, created, &finalName);
        if (status == Status::Ok || !created.empty())
            m_result.created.append(shown(posix::joinPath(dest, finalName)));
    }

    // Merge occurs only when both sides are folders and the answer was Replace.
    enum class Clash { None, Replace, Merge, Skip, KeepBoth, Cancel };

    // Decides what to do when `target` exists.
    Clash resolveClash(const Node& node, const QByteArray& target, const struct stat& existing)
    {
        const bool bothFolders = node.isDir() && S_ISDIR(existing.st_mode);
        // renameOnCollision answers every clash with KeepBoth and asks nothing.
        if (m_request.flags.renameOnCollision)
            return Clash::KeepBoth;
        ConflictAnswer answer;
        if (m_conflictForAll) {
            answer = *m_conflictForAll;
        } else {
            ConflictQuestion question;
            question.source = shown(node.path);
            question.target = shown(target);
            question.sourceIsFolder = node.isDir();
            question.targetIsFolder = S_ISDIR(existing.st_mode);
            // Sizes and modification times in whole seconds come from the scanned and existing
            // lstat data, so both sides can be compared.
            question.sourceSize = node.st.st_size;
            question.targetSize = existing.st_size;
            question.sourceModified = node.st.st_mtim.tv_sec;
            question.targetModified = existing.st_mtim.tv_sec;
            bool forAll = false;
            answer = m_questions.askConflict(question, &forAll);
            // Any answer, Cancel included, can be remembered for the rest of the run.
            if (forAll)
                m_conflictForAll = answer;
        }
        switch (answer) {
        case ConflictAnswer::Replace:
            return bothFolders ? Clash::Merge : Clash::Replace;
        case ConflictAnswer::KeepBoth:
            return Clash::KeepBoth;
        case ConflictAnswer::Cancel:
            stopCancelled();
            return Clash::Cancel;
        case ConflictAnswer::Skip:
            break;
        }
        // A skipped clash marks the whole result aborted and lists the source as failed, though
        // the run goes on with the next object.
        m_result.aborted = true;
        m_result.failed.append(shown(node.path));
        return Clash::Skip;
    }

    // Copies `node` into `destDir` as `name`. Everything made is appended to
    // `created` (so a failed move can take it back). `finalName` receives
    // the name used (a kept-both copy gets another one).
    Status copyNode(const Node& node, const QByteArray& destDir, QByteArray name, bool replace,
                    std::vector<QByteArray>& created, QByteArray* finalName = nullptr)
    {
        // With replace already true the caller has settled the clash, so the target is not checked
        // again.
        if (cancelled())
            return Status::Cancelled;
        QByteArray target = posix::joinPath(destDir, name);
        bool merge = false;
        struct stat existing;
        if (!replace && ::lstat(target.constData(), &existing) == 0) {
            switch (resolveClash(node, target, existing)) {
            case Clash::None:
                break;
            case Clash::Replace:
                replace = true;
                break;
            case Clash::Merge:
                merge = true;
                break;
            case Clash::KeepBoth:
                name = io::keepBothName(destDir, name, node.isDir());
                target = posix::joinPath(destDir, name);
                break;
            case Clash::Skip:
                skipBytes(node);
                return Status::Skipped;
            case Clash::Cancel:
                return Status::Cancelled;
            }
        }
        if (finalName)
            *finalName = name;

        if (S_ISREG(node.st.st_mode)) {
            qint64 done = 0;
            Status status = Status::Ok;
            for (;;) {
                // Inside a folder built under a hidden name nothing else can exist yet, so the
                // direct copy writes straight to the name. Elsewhere copyRegularFile gets the
                // scanned stat data and the replace flag.
                const int error = m_insideHidden
                                      ? io::copyRegularFileDirect(node.path, destDir, name, m_engine.m_blockSize,
                                                                  [&](qint64 bytes) {
                                                                      done += bytes;
                                                                      return addBytes(bytes);
                                                                  })
                                      : io::copyRegularFile(node.path, node.st, destDir, name, replace, m_engine.m_blockSize,
                                                      [&](qint64 bytes) {
                                                          done += bytes;
                                                          return addBytes(bytes);
                                                      });
                if (!error)
                    break;
                // Bytes from a failed attempt are taken back so a retry does not count them twice:
                // 300 of 1000 bytes, then EIO, lowers bytesDone by 300.
                m_progress.bytesDone -= done;
                done = 0;
                if (error == ECANCELED && m_engine.isCancelled()) {
                    stopCancelled();
                    return Status::Cancelled;
                }
                if (error == EEXIST && !replace) {
                    // Someone made the target meanwhile: ask again.
                    return copyNode(node, destDir, name, false, created, finalName);
                }
                status = askError(node.path, QStringLiteral("Cannot copy \"%1\": %2.")
                                                 .arg(lastName(node.path), errorText(error)), error);
                if (status != Status::Ok) {
                    // A skipped or cancelled file still adds its size and item, so the done counts
                    // keep matching the scanned totals.
                    skipBytes(node);
                    return status;
                }
            }
            created.push_back(target);
            itemDone(node.path);
            return Status::Ok;
        }
        if (S_ISLNK(node.st.st_mode)) {
            // Links are recreated as links and never followed.
            const Status status = attempt(node.path, QStringLiteral("Cannot copy the link \"%1\": %2."),
                                          [&] { return io::copySymlink(node.path, destDir, name, replace); });
            if (status == Status::Ok) {
                created.push_back(target);
                itemDone(node.path);
            }
            return status;
        }
        if (node.isDir())
            return copyFolder(node, destDir, name, target, replace, merge, created);

        // FIFOs, sockets and devices are never opened.
        return askError(node.path,
                        QStringLiteral("Cannot copy \"%1\": it is a special file (a pipe, socket or device).")
                            .arg(lastName(node.path)),
                        EINVAL, false);
    }

    Status copyFolder(const Node& node, const QByteArray& destDir, const QByteArray& name, const QByteArray& target,
                      bool replace, bool merge, std::vector<QByteArray>& created)
    {
        // A new folder is built under a hidden name and appears under its own
        // name only when its contents are in (a replaced object is swapped
        // out then). Inside it, nobody waits for files by their names, so
        // they are written straight to them.
        const bool hiddenBuild = !merge && m_insideHidden == 0;
        // Only the outermost new folder gets a temporary name; m_insideHidden counts the depth, so
        // nested folders are made under their own names inside it.
        const QByteArray buildName = hiddenBuild ? io::temporaryName(destDir) : name;
        const QByteArray build = posix::joinPath(destDir, buildName);
        // Remembered so that a cancel or failed install can cut created back to what existed
        // before this folder.
        const std::size_t buildIndex = created.size();
        if (!merge) {
            const Status made = attempt(target, QStringLiteral("Cannot create the folder \"%1\": %2."),
                                        [&] { return ::mkdir(build.constData(), 0700) == 0 ? 0 : errno; });
            if (made != Status::Ok) {
                skipBytes(node);
                return made;
            }
            created.push_back(build);
        }
        if (hiddenBuild)
            ++m_insideHidden;
        Status status = Status::Ok;
        if (node.listError) {
            // An unreadable source folder has no children, so it yields an empty copy. Skip leaves
            // status Failed, and that also turns off the parallel pass.
            status = askError(node.path, QStringLiteral("Cannot read the folder \"%1\": %2.")
                                             .arg(shown(node.path), errorText(node.listError)),
                              node.listError, false);
        }
        // Into a folder just made, small files cannot clash: they are copied
        // several at a time (the rest, and any that failed, one by one below).
        std::vector<bool> done(node.children.size(), false);
        // Skipped when merging, since files already in the target could clash.
        if (!merge && status == Status::Ok)
            copySmallFilesInParallel(node, build, created, done);
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const Node& child = node.children[i];
            // The first non-Ok child status is kept as the folder's status, but Cancelled
            // overrides it and stops the loop.
            if (status == Status::Cancelled || cancelled()) {
                status = Status::Cancelled;
                break;
            }
            if (done[i])
                continue;
            const Status childStatus = copyNode(child, build, posix::lastComponent(child.path), false, created);
            if (childStatus != Status::Ok && status == Status::Ok)
                status = childStatus;
            if (childStatus == Status::Cancelled)
                status = Status::Cancelled;
        }
        if (hiddenBuild)
            --m_insideHidden;
        if (!merge && status != Status::Cancelled) {
            ::chmod(build.constData(), node.st.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID));
            const struct timespec times[2] = {node.st.st_atim, node.st.st_mtim};
            ::utimensat(AT_FDCWD, build.constData(), times, AT_SYMLINK_NOFOLLOW);
        }
        if (hiddenBuild) {
            if (status == Status::Cancelled) {
                io::removeTree(build);  // a cancelled folder leaves nothing behind
                created.resize(buildIndex);
                return status;
            }
            // What could be copied goes in place, also when parts were skipped.
            const Status installed = attempt(target, QStringLiteral("Cannot put \"%1\" in place: %2."), [&] {
                // replace decides whether an object already at the target may be replaced; on
                // failure the build is removed and nothing of this folder stays in created.
                return replace ? io::renameReplacing(build, target) : io::renameNoReplace(build, target);
            });
            if (installed != Status::Ok) {
                io::removeTree(build);
                created.resize(buildIndex);
                return installed;
            }
            // The entry now names the installed target, so a move that later rolls back removes
            // the right path.
            created[buildIndex] = target;
        }
        // The folder itself counts one item, after its contents.
        itemDone(node.path);
        return status;
    }

    // Many small files are dominated by per-file system calls, which several
    // threads overlap. Only files that copy without any question are done
    // here; `done` marks them. Progress is counted on this thread.
    void copySmallFilesInParallel(const Node& node, const QByteArray& destDir, std::vector<QByteArray>& created,
                                  std::vector<bool>& done)
    {
        // Indexes of regular files of at most 1 MiB among this folder's children.
        std::vector<std::size_t> small;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const Node& child = node.children[i];
            if (S_ISREG(child.st.st_mode) && child.st.st_size <= kParallelFileSize)
                small.push_back(i);
        }
        if (small.size() < kParallelMinimumFiles)
            return;
        // next hands out indexes, so each file is taken by exactly one worker; a result of -1
        // means never tried.
        std::atomic<std::size_t> next{0};
        std::atomic<qint64> bytes{0};
        std::vector<int> results(small.size(), -1);
        auto work = [&] {
            for (;;) {
                const std::size_t k = next.fetch_add(1);
                if (k >= small.size() || m_engine.isCancelled())
                    return;
                const Node& child = node.children[small[k]];
                // Helpers only add to the shared counter and never report progress themselves; a
                // cancel makes the callback stop the file.
                results[k] = io::copyRegularFileDirect(child.path, destDir, posix::lastComponent(child.path),
                                                       m_engine.m_blockSize, [&](qint64 n) {
                                                     bytes += n;
                                                     return !m_engine.isCancelled();
                                                 });
            }
        };
        // One to three helpers plus this thread: 8 cores give clamp 4 minus 1 = 3 helpers, and an
        // unknown count (0) gives 1.
        const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1;
        std::vector<std::thread> threads;
        for (unsigned h = 0; h < helpers; ++h)
            threads.emplace_back(work);
        // This thread works too, then joins every helper before results are read.
        work();
        for (std::thread& thread : threads)
            thread.join();
        for (std::size_t k = 0; k < small.size(); ++k) {
            if (results[k] != 0)
                continue;  // not tried, or failed: done one by one, with questions
            const Node& child = node.children[small[k]];
            // Only successes are marked; -1 or an errno leaves done false, so the loop in
            // copyFolder copies that file again, with questions.
            done[small[k]] = true;
            created.push_back(posix::joinPath(destDir, posix::lastComponent(child.path)));
            ++m_progress.itemsDone;
            m_progress.current = shown(child.path);
        }
        // Failed attempts counted bytes they did not keep; the retry counts again.
        qint64 kept = 0;
        for (std::size_t k = 0; k < small.size(); ++k)
            if (results[k] == 0)
                kept += node.children[small[k]].st.st_size;
        // Example: three files of 100 bytes, one failing after 40: bytes is 240, kept is 200, so
        // 200 is added and the failed file counts again when copyNode redoes it.
        addBytes(std::min(kept, bytes.load()));
    }

    void skipBytes(const Node& node)
    {
        if (S_ISREG(node.st.st_mode))
            m_progress.bytesDone += node.st.st_size;
        ++m_progress.itemsDone;
        for (const Node& child : node.children)
            skipBytes(child);
    }

    void moveTop(Node& node, const QByteArray& dest, const QByteArray& name)
    {
        QByteArray finalName = name;
        // The moved object is recorded under its final name only when moveNode returned Ok.
        if (moveNode(node, dest, name, &finalName) == Status::Ok)
            m_result.created.append(shown(posix::joinPath(dest, finalName)));
    }

    Status moveNode(const Node& node, const QByteArray& destDir, QByteArray name, QByteArray* finalName)
    {
        if (cancelled())
            return Status::Cancelled;
        QByteArray target = posix::joinPath(destDir, name);
        bool replace = false;
        struct stat existing;
        // Unlike copyNode, a clash is always checked here, since no caller passes a prior
        // decision.
        if (::lstat(target.constData(), &existing) == 0) {
            switch (resolveClash(node, target, existing)) {
            case Clash::None:
                break;
            case Clash::Replace:
                replace = true;
                break;
            case Clash::Merge:
                // Both are folders: the children move into the existing folder one by one.
                return mergeFolder(node, target);
            case Clash::KeepBoth:
                name = io::keepBothName(destDir, name, node.isDir());
                target = posix::joinPath(destDir, name);
                break;
            case Clash::Skip:
                skipBytes(node);
                return Status::Skipped;
            case Clash::Cancel:
                return Status::Cancelled;
            }
        }
        if (finalName)
            *finalName = name;
        int error = replace ? io::renameReplacing(node.path, target) : io::renameNoReplace(node.path, target);
        if (!error) {
            // One rename moves the whole subtree, so all of it counts as done at once.
            skipBytes(node);  // counts the subtree as done
            return Status::Ok;
        }
        if (error == EEXIST)
            return moveNode(node, destDir, name, finalName);
        if (error != EXDEV) {
            // The first failure came without a question; from here attempt asks, and Retry runs
            // the same rename again.
            const Status status = attempt(node.path, QStringLiteral("Cannot move \"%1\": %2."), [&] {
                return replace ? io::renameReplacing(node.path, target) : io::renameNoReplace(node.path, target);
            });
            if (status == Status::Ok)
                skipBytes(node);
            return status;
        }
        // Another volume: copy, and delete the source only once its whole
        // copy is in place; otherwise take the partial copy back.
        std::vector<QByteArray> created;
        const Status copied = copyNode(node, destDir, name, replace, created);
        if (copied != Status::Ok) {
            // Everything this copy made is removed, newest first; the source is left untouched.
            for (auto it = created.rbegin(); it != created.rend(); ++it)
                io::removeTree(*it);
            // A skip inside the copy leaves the source in place and marks the run aborted.
            if (copied == Status::Skipped)
                m_result.aborted = true;
            return copied;
        }
        // Reached only when the whole copy is in place; a failure here leaves both copies and asks
        // about the removal.
        return attempt(node.path, QStringLiteral("Cannot remove \"%1\" after copying it: %2."), [&] {
            QByteArray failed;
            return io::removeTree(node.path, &failed);
        });
    }

    Status mergeFolder(const Node& node, const QByteArray& target)
    {
        // Each child is moved into the existing target; Cancelled ends the merge at once, while
        // other statuses are remembered and the loop goes on.
        Status status = Status::Ok;
        for (const Node& child : node.children) {
            const Status childStatus = moveNode(child, target, posix::lastComponent(child.path), nullptr);
            if (childStatus == Status::Cancelled)
                return childStatus;
            if (childStatus != Status::Ok)
                status = childStatus;
        }
        // The emptied source folder goes; one that still holds skipped
        // objects stays.
        if (status == Status::Ok)
            ::rmdir(node.path.constData());
        // The source folder counts one item whether or not it could be removed.
        ++m_progress.itemsDone;
        return status;
    }

    // ---- delete -----------------------------------------------------------

    void deleteAll(const QList<QByteArray>& sources)
    {
        // One confirmation lists every source; a refusal aborts with ECANCELED before anything is
        // deleted, and an empty list returns without asking.
        ConfirmQuestion question;
        question.kind = FileOperationKind::Delete;
        question.toTrash = m_request.flags.toTrash;
        for (const QByteArray& source : sources)
            question.paths.append(shown(source));
        if (sources.isEmpty())
            return;
        if (!m_questions.confirm(question)) {
            m_result.aborted = true;
            m_result.resultCode = ECANCELED;
            return;
        }
        // Delete does no scan, so the count is one item per source, not per object inside folders.
        m_progress.itemsTotal = int(sources.size());
        for (const QByteArray& source : sources) {
            if (cancelled())
                return;
            m_progress.current = shown(source);
            // A path made only of slashes, such as "/" or "//", is refused without retry.
            if (QByteArray(source).replace("/", "").isEmpty()) {
                // "/" itself: no file manager deletes the whole system.
                askError(source, QStringLiteral("Cannot delete the root folder."), EPERM, false);
                if (m_stop)
                    return;
                continue;
            }
            // Each source either goes to the trash or is removed with its whole tree; errors are
            // asked about through attempt.
            if (m_request.flags.toTrash) {
                QString message;
                attempt(source, QStringLiteral("Cannot move \"%1\" to the trash: %2."), [&] {
                    const int error = moveToTrash(source, nullptr, &message);
                    return error;
                });
            } else {
                attempt(source, QStringLiteral("Cannot delete \"%1\": %2."), [&] {
                    QByteArray failed;
                    return io::removeTree(source, &failed);
                });
            }
            // Counted whatever attempt returned, so skipped sources count as done too.
            itemDone(source);
        }
    }

    // ---- rename -----------------------------------------------------------

    void renameOne(const QList<QByteArray>& sources)
    {
        // Exactly one source is required; anything else fails without retry and renames nothing.
        if (sources.size() != 1) {
            askError({}, QStringLiteral("Cannot rename: exactly one object can be renamed at a time."), EINVAL, false);
            return;
        }
        const QByteArray source = sources.first();
        QByteArray newName = encodeFileName(m_request.destination);
        const QByteArray dir = posix::parentPath(source);
        QByteArray target;
        // A destination with a slash is a full target path, so a rename can also move; otherwise
        // "y" for "/home/a/x" gives "/home/a/y".
        if (newName.contains('/')) {
            target = newName;
            newName = posix::lastComponent(target);
        } else {
            target = posix::joinPath(dir, newName);
        }
        // Empty names, "." and ".." and names with a NUL byte are refused without retry.
        if (newName.isEmpty() || newName == "." || newName == ".." || newName.contains('\0')) {
            askError(source, QStringLiteral("Cannot rename \"%1\": \"%2\" is not a valid name.")
                                 .arg(lastName(source), m_request.destination), EINVAL, false);
            return;
        }
        Node node;
        node.path = source;
        if (::lstat(source.constData(), &node.st) != 0) {
            const int error = errno;
            askError(source, QStringLiteral("Cannot find \"%1\": %2.").arg(shown(source), errorText(error)), error, false);
            return;
        }
        m_progress.itemsTotal = 1;
        // Renaming onto the same path counts as done and adds nothing to created.
        if (target == source) {
            itemDone(source);
            return;
        }
        const QByteArray targetDir = posix::parentPath(target);
        QByteArray finalName = newName;
        bool replace = false;
        struct stat existing;
        if (::lstat(target.constData(), &existing) == 0) {
            switch (resolveClash(node, target, existing)) {
            case Clash::Replace:
            case Clash::Merge:  // renaming onto a folder replaces it, never mixes contents
                replace = true;
                break;
            case Clash::KeepBoth:
                finalName = io::keepBothName(targetDir, newName, node.isDir());
                target = posix::joinPath(targetDir, finalName);
                break;
            // resolveClash has already recorded the skip or the cancel.
            case Clash::Skip:
            case Clash::Cancel:
                return;
            case Clash::None:
                break;
            }
        }
        if (attempt(source, QStringLiteral("Cannot rename \"%1\": %2."), [&] {
                return replace ? io::renameReplacing(source, target) : io::renameNoReplace(source, target);
            }) == Status::Ok) {
            // The new path is reported in created, in its shown form.
            m_result.created.append(shown(target));
            itemDone(source);
        }
    }

    FileOperationEngine& m_engine;
    FileOperationQuestions& m_questions;
    const FileOperationRequest& m_request;
    FileOperationResult m_result;
    FileOperationProgress m_progress;
    std::chrono::steady_clock::time_point m_lastProgress{};
    // Set only when the user ticked "for all"; later clashes or errors reuse the answer without
    // asking.
    std::optional<ConflictAnswer> m_conflictForAll;
    std::optional<ErrorAnswer> m_errorForAll;
    // Set by stopCancelled; once true, every loop ends at its next cancel check.
    bool m_stop = false;
    int m_insideHidden = 0;  // depth inside a folder built under a hidden name
};

FileOperationEngine::FileOperationEngine(FileOperationQuestions& questions) : m_questions(questions) {}

FileOperationEngine::~FileOperationEngine() = default;

// Blocks until the request ends; each call starts from empty progress and result.
FileOperationResult FileOperationEngine::run(const FileOperationRequest& request)
{
    Run run(*this, request);
    return run.execute();
}

}  // namespace platform
