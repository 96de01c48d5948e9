#include "platform/fileops/FileOperationEngine.h"

#include "platform/fileops/FileOperationEngineIo_p.h"
#include "platform/fileops/FileOperationEngineWorkers_p.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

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

// A new folder's files are copied several at a time when there are this
// many, or at least two with this many bytes together.
constexpr std::size_t kParallelMinimumFiles = 8;
constexpr qint64 kParallelMinimumBytes = 4 << 20;
// A folder with at least this many entries has them stated several at a time.
constexpr std::size_t kParallelMinimumEntries = 64;
// Folders are worked on through descriptors, two per level of a tree; below
// this depth the ones of the levels above are let go and opened again by
// path when needed, so a tree of any depth stays within the process's
// descriptor limit.
constexpr int kHeldDepth = 16;

// One object found below a source, with the facts read once while
// counting (the copy needs no second stat).
struct Node {
    QByteArray path;
    qsizetype nameAt = 0;  // where the last component starts in `path`
    struct stat st {};
    int listError = 0;  // folder that could not be listed
    std::vector<Node> children;
    bool isDir() const { return S_ISDIR(st.st_mode); }
    const char* cname() const { return path.constData() + nameAt; }
    QByteArray name() const { return path.mid(nameAt); }
};

// A folder used as the base of the *at calls. Its descriptor is opened
// when first needed; it may be let go and is then opened again by path.
class FolderRef {
public:
    explicit FolderRef(QByteArray path) : m_path(std::move(path)) {}
    const QByteArray& path() const { return m_path; }
    // The descriptor, or -1 (then every call on it fails with EBADF).
    int fd()
    {
        if (!m_fd)
            open();
        return m_fd ? m_fd.get() : -1;
    }
    // 0 when the folder is open, else why it cannot be.
    int open()
    {
        if (m_fd)
            return 0;
        m_fd = io::openFolder(m_path);
        return m_fd ? 0 : errno;
    }
    void release() { m_fd = posix::Fd(); }

private:
    QByteArray m_path;
    posix::Fd m_fd;
};

// Closes a directory stream when it goes out of scope.
struct DirCloser {
    DIR* handle;
    ~DirCloser()
    {
        if (handle)
            ::closedir(handle);
    }
};

enum class Status { Ok, Skipped, Failed, Cancelled };

QString shown(const QByteArray& path) { return decodeFileName(path); }

QString lastName(const QByteArray& path) { return decodeFileName(posix::lastComponent(path)); }

bool isMask(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

}  // namespace

class FileOperationEngine::Run {
public:
    Run(FileOperationEngine& engine, const FileOperationRequest& request)
        : m_engine(engine), m_questions(engine.m_questions), m_request(request)
    {
    }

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
        if (!m_stop && m_engine.isCancelled())
            stopCancelled();
        return m_stop;
    }

    void stopCancelled()
    {
        m_stop = true;
        m_result.aborted = true;
        if (!m_result.resultCode)
            m_result.resultCode = ECANCELED;
    }

    void recordFailure(const QByteArray& path, int error)
    {
        m_result.failed.append(shown(path));
        if (!m_result.resultCode)
            m_result.resultCode = error ? error : EIO;
    }

    // Asks what to do about a failed step: Ok means retry it.
    Status askError(const QByteArray& path, const QString& message, int error, bool canRetry = true)
    {
        ErrorAnswer answer;
        if (m_errorForAll && !(*m_errorForAll == ErrorAnswer::Retry && !canRetry)) {
            answer = *m_errorForAll;
        } else {
            bool forAll = false;
            answer = m_questions.askError({shown(path), message, error, canRetry}, &forAll);
            if (forAll && answer != ErrorAnswer::Retry)
                m_errorForAll = answer;
        }
        if (answer == ErrorAnswer::Retry && canRetry && !cancelled())
            return Status::Ok;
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
        for (;;) {
            if (cancelled())
                return Status::Cancelled;
            const int error = step();
            if (!error)
                return Status::Ok;
            if (error == ECANCELED && m_engine.isCancelled()) {
                stopCancelled();
                return Status::Cancelled;
            }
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
        if (!force && now - m_lastProgress < std::chrono::milliseconds(m_engine.m_progressIntervalMs))
            return;
        m_lastProgress = now;
        m_questions.progress(m_progress);
    }

    bool addBytes(qint64 bytes)
    {
        m_progress.bytesDone += bytes;
        reportProgress();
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
            const QByteArray path = encodeFileName(source);
            const QByteArray name = posix::lastComponent(path);
            if (!m_request.flags.literalNames && isMask(decodeFileName(name))) {
                expandMask(posix::parentPath(path), decodeFileName(name), out);
                continue;
            }
            if (!path.startsWith('/')) {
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
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask),
                                         QRegularExpression::CaseInsensitiveOption);
        posix::Fd fd = posix::openDirectory(dir);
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
            if (m_request.flags.filesOnly && ::fstatat(::dirfd(handle), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISDIR(st.st_mode))
                continue;
            found.append(path);
        }
        ::closedir(handle);
        std::sort(found.begin(), found.end());
        out += found;
    }

    // Reads a source and everything below it; counts items and bytes.
    // False (errno set) when the source itself cannot be read.
    bool scan(QByteArray path, Node& node)
    {
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        node.path = path;
        node.nameAt = path.lastIndexOf('/') + 1;
        if (const int error = io::lstatPath(path, node.st)) {
            errno = error;
            return false;
        }
        count(node);
        if (node.isDir())
            listFolder(io::openFolder(path, true), node, 1);
        return true;
    }

    void count(const Node& node)
    {
        ++m_progress.itemsTotal;
        if (S_ISREG(node.st.st_mode))
            m_progress.bytesTotal += node.st.st_size;
    }

    // Lists `node`'s folder through `fd` (errno tells why it is invalid) and
    // stats every entry relative to it: no path walk per entry.
    void listFolder(posix::Fd fd, Node& node, int depth)
    {
        if (!fd) {
            node.listError = errno;
            return;
        }
        DirCloser dir{::fdopendir(fd.get())};
        if (!dir.handle) {
            node.listError = errno;
            return;
        }
        const int dirFd = fd.release();  // owned by the stream now
        std::vector<QByteArray> names;
        while (dirent* entry = ::readdir(dir.handle)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            names.emplace_back(entry->d_name);
        }
        std::vector<struct stat> stats(names.size());
        std::vector<char> found(names.size(), 0);
        auto statFrom = [&](std::atomic<std::size_t>& next) {
            for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < names.size();)
                found[k] = ::fstatat(dirFd, names[k].constData(), &stats[k], AT_SYMLINK_NOFOLLOW) == 0;
        };
        std::atomic<std::size_t> next{0};
        if (names.size() >= kParallelMinimumEntries)
            workers().run([&] { statFrom(next); });
        else
            statFrom(next);
        if (m_engine.isCancelled())
            return;
        node.children.reserve(names.size());
        for (std::size_t k = 0; k < names.size(); ++k) {
            // A child that vanished since the listing is simply not there.
            if (!found[k])
                continue;
            const QByteArray& name = names[k];
            Node child;
            child.st = stats[k];
            child.path = posix::joinPath(node.path, name);
            child.nameAt = child.path.size() - name.size();
            count(child);
            node.children.push_back(std::move(child));
        }
        const bool keep = depth < kHeldDepth;
        if (!keep) {
            ::closedir(dir.handle);
            dir.handle = nullptr;
        }
        for (Node& child : node.children) {
            if (m_engine.isCancelled())
                return;
            if (child.isDir())
                listFolder(keep ? io::openFolderAt(dirFd, child.cname()) : io::openFolder(child.path, true), child,
                           depth + 1);
        }
    }

    // ---- copy and move ---------------------------------------------------

    void transferAll(const QList<QByteArray>& sources, bool move)
    {
        QByteArray dest = encodeFileName(m_request.destination);
        while (dest.size() > 1 && dest.endsWith('/'))
            dest.chop(1);
        if (!dest.startsWith('/')) {
            askError(dest, QStringLiteral("Cannot use \"%1\" as the destination: the path is not absolute.")
                               .arg(m_request.destination), EINVAL, false);
            return;
        }
        for (;;) {
            struct stat destStat;
            int error = io::statPath(dest, destStat);
            if (!error && S_ISDIR(destStat.st_mode))
                break;
            if (error == ENOENT) {
                if (attempt(dest, QStringLiteral("Cannot create the folder \"%1\": %2."),
                            [&] { return makePath(dest); }) != Status::Ok)
                    return;
                continue;
            }
            if (!error)
                error = ENOTDIR;
            if (askError(dest, QStringLiteral("Cannot use \"%1\" as the destination: %2.")
                                   .arg(shown(dest), errorText(error)), error) != Status::Ok)
                return;
        }
        FolderRef destFolder(dest);

        std::vector<Node> roots;
        for (const QByteArray& source : sources) {
            Node node;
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
        reportProgress(true);

        for (Node& node : roots) {
            if (cancelled())
                return;
            const QByteArray name = node.name();
            if (node.isDir() && io::isSameOrInside(dest, node.path)) {
                askError(node.path,
                         QStringLiteral("Cannot %1 \"%2\": the destination folder is inside the source folder.")
                             .arg(move ? QStringLiteral("move") : QStringLiteral("copy"), lastName(node.path)),
                         EINVAL, false);
                continue;
            }
            const QByteArray target = posix::joinPath(dest, name);
            if (target == node.path) {
                if (move) {
                    itemDone(node.path);  // already where it should go
                    continue;
                }
                // A copy into its own folder is a duplicate beside it.
                const QByteArray copyName = io::keepBothName(destFolder.fd(), name, node.isDir());
                std::vector<QByteArray> created;
                FolderRef sourceFolder(posix::parentPath(node.path));
                if (copyNode(node, sourceFolder, destFolder, copyName, false, created) == Status::Ok)
                    m_result.created.append(shown(posix::joinPath(dest, copyName)));
                continue;
            }
            if (move)
                moveTop(node, destFolder, name);
            else
                copyTop(node, destFolder, name);
        }
    }

    static int makePath(const QByteArray& path)
    {
        QByteArray built;
        for (const QByteArray& part : path.split('/')) {
            if (part.isEmpty())
                continue;
            built += "/" + part;
            const io::AtPath at(built);
            if (at.error())
                return at.error();
            if (::mkdirat(at.dir(), at.name(), 0777) != 0 && errno != EEXIST)
                return errno;
        }
        return 0;
    }

    void copyTop(Node& node, FolderRef& dest, const QByteArray& name)
    {
        std::vector<QByteArray> created;
        QByteArray finalName = name;
        FolderRef source(posix::parentPath(node.path));
        const Status status = copyNode(node, source, dest, name, false, created, &finalName);
        if (status == Status::Ok || !created.empty())
            m_result.created.append(shown(posix::joinPath(dest.path(), finalName)));
    }

    enum class Clash { None, Replace, Merge, Skip, KeepBoth, Cancel };

    // Decides what to do when `target` exists.
    Clash resolveClash(const Node& node, const QByteArray& target, const struct stat& existing)
    {
        const bool bothFolders = node.isDir() && S_ISDIR(existing.st_mode);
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
            question.sourceSize = node.st.st_size;
            question.targetSize = existing.st_size;
            question.sourceModified = node.st.st_mtim.tv_sec;
            question.targetModified = existing.st_mtim.tv_sec;
            bool forAll = false;
            answer = m_questions.askConflict(question, &forAll);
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
        m_result.aborted = true;
        m_result.failed.append(shown(node.path));
        return Clash::Skip;
    }

    // Opens the folders a step works in, asking on failure. `node` is what
    // the step would have made; its bytes count as done when it is given up.
    Status openFolders(FolderRef& source, FolderRef& dest, const Node& node)
    {
        for (FolderRef* folder : {&source, &dest}) {
            const Status status = attempt(folder->path(), QStringLiteral("Cannot open the folder \"%1\": %2."),
                                          [&] { return folder->open(); });
            if (status != Status::Ok) {
                skipBytes(node);
                return status;
            }
        }
        return Status::Ok;
    }

    // What to do about an object already named `name` in `dest` (None when
    // there is none). A kept-both object gets a free name, in `name` and
    // `target`; a skipped node is counted as done.
    Clash settleClash(const Node& node, FolderRef& dest, QByteArray& name, QByteArray& target)
    {
        struct stat existing;
        if (::fstatat(dest.fd(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
            return Clash::None;
        const Clash clash = resolveClash(node, target, existing);
        if (clash == Clash::KeepBoth) {
            name = io::keepBothName(dest.fd(), name, node.isDir());
            target = posix::joinPath(dest.path(), name);
        } else if (clash == Clash::Skip) {
            skipBytes(node);
        }
        return clash;
    }

    // Copies `node` (an entry of `source`) into `dest` as `name`. Everything
    // made is appended to `created` (so a failed move can take it back).
    // `finalName` receives the name used (a kept-both copy gets another one).
    Status copyNode(const Node& node, FolderRef& source, FolderRef& dest, QByteArray name, bool replace,
                    std::vector<QByteArray>& created, QByteArray* finalName = nullptr)
    {
        if (cancelled())
            return Status::Cancelled;
        if (const Status opened = openFolders(source, dest, node); opened != Status::Ok)
            return opened;
        QByteArray target = posix::joinPath(dest.path(), name);
        bool merge = false;
        if (!replace) {
            switch (settleClash(node, dest, name, target)) {
            case Clash::None:
            case Clash::KeepBoth:
                break;
            case Clash::Replace:
                replace = true;
                break;
            case Clash::Merge:
                merge = true;
                break;
            case Clash::Skip:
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
            const auto counted = [&](qint64 bytes) {
                done += bytes;
                return addBytes(bytes);
            };
            for (;;) {
                const int error = m_insideHidden
                                      ? io::copyRegularFileDirect(source.fd(), node.cname(), dest.fd(), name.constData(),
                                                                  m_engine.m_blockSize, counted)
                                      : io::copyRegularFile(source.fd(), node.cname(), dest.fd(), name, replace,
                                                            m_engine.m_blockSize, counted);
                if (!error)
                    break;
                m_progress.bytesDone -= done;
                done = 0;
                if (error == ECANCELED && m_engine.isCancelled()) {
                    stopCancelled();
                    return Status::Cancelled;
                }
                if (error == EEXIST && !replace) {
                    // Someone made the target meanwhile: ask again.
                    return copyNode(node, source, dest, name, false, created, finalName);
                }
                status = askError(node.path, QStringLiteral("Cannot copy \"%1\": %2.")
                                                 .arg(lastName(node.path), errorText(error)), error);
                if (status != Status::Ok) {
                    skipBytes(node);
                    return status;
                }
            }
            recordMade(created, target);
            itemDone(node.path);
            return Status::Ok;
        }
        if (S_ISLNK(node.st.st_mode)) {
            const Status status = attempt(node.path, QStringLiteral("Cannot copy the link \"%1\": %2."), [&] {
                return io::copySymlink(source.fd(), node.cname(), dest.fd(), name, replace);
            });
            if (status == Status::Ok) {
                recordMade(created, target);
                itemDone(node.path);
            }
            return status;
        }
        if (node.isDir())
            return copyFolder(node, source, dest, name, target, replace, merge, created);

        // FIFOs, sockets and devices are never opened.
        return askError(node.path,
                        QStringLiteral("Cannot copy \"%1\": it is a special file (a pipe, socket or device).")
                            .arg(lastName(node.path)),
                        EINVAL, false);
    }

    Status copyFolder(const Node& node, FolderRef& source, FolderRef& dest, const QByteArray& name,
                      const QByteArray& target, bool replace, bool merge, std::vector<QByteArray>& created)
    {
        // A new folder is built under a hidden name and appears under its own
        // name only when its contents are in (a replaced object is swapped
        // out then). Inside it, nobody waits for files by their names, so
        // they are written straight to them.
        const bool hiddenBuild = !merge && m_insideHidden == 0;
        const QByteArray buildName = hiddenBuild ? io::temporaryName(dest.fd()) : name;
        const QByteArray build = posix::joinPath(dest.path(), buildName);
        const std::size_t buildIndex = created.size();
        if (!merge) {
            const Status made = attempt(target, QStringLiteral("Cannot create the folder \"%1\": %2."),
                                        [&] { return io::makeFolderAt(dest.fd(), buildName.constData(), 0700); });
            if (made != Status::Ok) {
                skipBytes(node);
                return made;
            }
            recordMade(created, build);
        }
        if (hiddenBuild)
            ++m_insideHidden;
        Status status = Status::Ok;
        if (node.listError) {
            status = askError(node.path, QStringLiteral("Cannot read the folder \"%1\": %2.")
                                             .arg(shown(node.path), errorText(node.listError)),
                              node.listError, false);
        }
        ++m_depth;
        if (m_depth > kHeldDepth) {
            source.release();
            dest.release();
        }
        {
            FolderRef from(node.path), into(build);
            // Into a folder just made, files cannot clash: they are
            // copied several at a time (the rest, and any that failed, one by
            // one below).
            std::vector<bool> done(node.children.size(), false);
            if (!merge && status == Status::Ok)
                copyFilesInParallel(node, from, into, done);
            for (std::size_t i = 0; i < node.children.size(); ++i) {
                const Node& child = node.children[i];
                if (status == Status::Cancelled || cancelled()) {
                    status = Status::Cancelled;
                    break;
                }
                if (done[i])
                    continue;
                const Status childStatus = copyNode(child, from, into, child.name(), false, created);
                if (childStatus != Status::Ok && status == Status::Ok)
                    status = childStatus;
                if (childStatus == Status::Cancelled)
                    status = Status::Cancelled;
            }
        }
        --m_depth;
        if (hiddenBuild)
            --m_insideHidden;
        if (!merge && status != Status::Cancelled)
            io::setFolderMetadataAt(dest.fd(), buildName.constData(), node.st);
        if (hiddenBuild) {
            if (status == Status::Cancelled) {
                io::removeTree(build);  // a cancelled folder leaves nothing behind
                created.resize(buildIndex);
                return status;
            }
            // What could be copied goes in place, also when parts were skipped.
            const Status installed = attempt(target, QStringLiteral("Cannot put \"%1\" in place: %2."), [&] {
                const int dir = dest.fd();
                return replace ? io::renameReplacing(dir, buildName.constData(), dir, name.constData())
                               : io::renameNoReplace(dir, buildName.constData(), dir, name.constData());
            });
            if (installed != Status::Ok) {
                io::removeTree(build);
                created.resize(buildIndex);
                return installed;
            }
            created[buildIndex] = target;
        }
        itemDone(node.path);
        return status;
    }

    // What a copy made, so that a move that fails can take it back. Inside a
    // folder still under its hidden name nothing needs recording: that
    // folder goes whole.
    void recordMade(std::vector<QByteArray>& created, const QByteArray& path)
    {
        if (m_insideHidden == 0)
            created.push_back(path);
    }

    // The files of a new folder are copied several at a time: many small
    // files are dominated by per-file system calls and large ones by copying
    // memory, and both overlap across cores. Only files that copy without
    // any question are done here (always inside a folder under its hidden
    // name, see recordMade); `done` marks them. The largest go first, so the
    // threads end together. Progress is reported from this thread, also
    // while the others copy.
    void copyFilesInParallel(const Node& node, FolderRef& from, FolderRef& into, std::vector<bool>& done)
    {
        std::vector<std::size_t> files;
        qint64 total = 0;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const Node& child = node.children[i];
            if (S_ISREG(child.st.st_mode)) {
                files.push_back(i);
                total += child.st.st_size;
            }
        }
        if (files.size() < 2 || (files.size() < kParallelMinimumFiles && total < kParallelMinimumBytes))
            return;
        // A folder that cannot be opened is reported by the one-by-one copy.
        const int sourceFd = from.fd(), destFd = into.fd();
        if (sourceFd < 0 || destFd < 0)
            return;
        std::stable_sort(files.begin(), files.end(), [&](std::size_t a, std::size_t b) {
            return node.children[a].st.st_size > node.children[b].st.st_size;
        });
        const qint64 bytesBefore = m_progress.bytesDone;
        if (total >= kParallelMinimumBytes)
            m_progress.current = shown(node.children[files.front()].path);
        const std::thread::id engineThread = std::this_thread::get_id();
        std::atomic<std::size_t> next{0};
        std::atomic<qint64> bytes{0};
        std::vector<int> results(files.size(), -1);
        const auto publish = [&] {
            m_progress.bytesDone = bytesBefore + bytes.load();
            reportProgress();
        };
        auto work = [&] {
            for (;;) {
                const std::size_t k = next.fetch_add(1);
                if (k >= files.size() || m_engine.isCancelled())
                    return;
                const Node& child = node.children[files[k]];
                results[k] = io::copyRegularFileDirect(sourceFd, child.cname(), destFd, child.cname(),
                                                       m_engine.m_blockSize, [&](qint64 n) {
                                                           bytes += n;
                                                           if (std::this_thread::get_id() == engineThread)
                                                               publish();
                                                           return !m_engine.isCancelled();
                                                       });
            }
        };
        workers().run(work, publish, std::chrono::milliseconds(std::max(10, m_engine.m_progressIntervalMs)));
        const Node* last = nullptr;
        qint64 kept = 0;
        for (std::size_t k = 0; k < files.size(); ++k) {
            if (results[k] != 0)
                continue;  // not tried, or failed: done one by one, with questions
            const Node& child = node.children[files[k]];
            done[files[k]] = true;
            ++m_progress.itemsDone;
            kept += child.st.st_size;
            last = &child;
        }
        if (last)
            m_progress.current = shown(last->path);
        // Failed attempts counted bytes they did not keep; the retry counts again.
        m_progress.bytesDone = bytesBefore;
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

    void moveTop(Node& node, FolderRef& dest, const QByteArray& name)
    {
        QByteArray finalName = name;
        if (moveNode(node, dest, name, &finalName) == Status::Ok)
            m_result.created.append(shown(posix::joinPath(dest.path(), finalName)));
    }

    Status moveNode(const Node& node, FolderRef& dest, QByteArray name, QByteArray* finalName)
    {
        if (cancelled())
            return Status::Cancelled;
        if (const Status opened = attempt(dest.path(), QStringLiteral("Cannot open the folder \"%1\": %2."),
                                          [&] { return dest.open(); });
            opened != Status::Ok) {
            skipBytes(node);
            return opened;
        }
        QByteArray target = posix::joinPath(dest.path(), name);
        bool replace = false;
        switch (settleClash(node, dest, name, target)) {
        case Clash::None:
        case Clash::KeepBoth:
            break;
        case Clash::Replace:
            replace = true;
            break;
        case Clash::Merge:
            return mergeFolder(node, dest, target);
        case Clash::Skip:
            return Status::Skipped;
        case Clash::Cancel:
            return Status::Cancelled;
        }
        if (finalName)
            *finalName = name;
        int error = replace ? io::renameReplacing(node.path, target) : io::renameNoReplace(node.path, target);
        if (!error) {
            skipBytes(node);  // counts the subtree as done
            return Status::Ok;
        }
        if (error == EEXIST)
            return moveNode(node, dest, name, finalName);
        if (error != EXDEV) {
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
        FolderRef source(posix::parentPath(node.path));
        const Status copied = copyNode(node, source, dest, name, replace, created);
        if (copied != Status::Ok) {
            for (auto it = created.rbegin(); it != created.rend(); ++it)
                io::removeTree(*it);
            if (copied == Status::Skipped)
                m_result.aborted = true;
            return copied;
        }
        return attempt(node.path, QStringLiteral("Cannot remove \"%1\" after copying it: %2."), [&] {
            QByteArray failed;
            return io::removeTree(node.path, &failed);
        });
    }

    Status mergeFolder(const Node& node, FolderRef& dest, const QByteArray& target)
    {
        Status status = Status::Ok;
        ++m_depth;
        if (m_depth > kHeldDepth)
            dest.release();
        FolderRef into(target);
        for (const Node& child : node.children) {
            const Status childStatus = moveNode(child, into, child.name(), nullptr);
            if (childStatus == Status::Cancelled) {
                --m_depth;
                return childStatus;
            }
            if (childStatus != Status::Ok)
                status = childStatus;
        }
        --m_depth;
        // The emptied source folder goes; one that still holds skipped
        // objects stays.
        if (status == Status::Ok)
            io::removeEmptyFolder(node.path);
        ++m_progress.itemsDone;
        return status;
    }

    // ---- delete -----------------------------------------------------------

    void deleteAll(const QList<QByteArray>& sources)
    {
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
        m_progress.itemsTotal = int(sources.size());
        for (const QByteArray& source : sources) {
            if (cancelled())
                return;
            m_progress.current = shown(source);
            if (QByteArray(source).replace("/", "").isEmpty()) {
                // "/" itself: no file manager deletes the whole system.
                askError(source, QStringLiteral("Cannot delete the root folder."), EPERM, false);
                if (m_stop)
                    return;
                continue;
            }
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
            itemDone(source);
        }
    }

    // ---- rename -----------------------------------------------------------

    void renameOne(const QList<QByteArray>& sources)
    {
        if (sources.size() != 1) {
            askError({}, QStringLiteral("Cannot rename: exactly one object can be renamed at a time."), EINVAL, false);
            return;
        }
        const QByteArray source = sources.first();
        QByteArray newName = encodeFileName(m_request.destination);
        const QByteArray dir = posix::parentPath(source);
        QByteArray target;
        if (newName.contains('/')) {
            target = newName;
            newName = posix::lastComponent(target);
        } else {
            target = posix::joinPath(dir, newName);
        }
        if (newName.isEmpty() || newName == "." || newName == ".." || newName.contains('\0')) {
            askError(source, QStringLiteral("Cannot rename \"%1\": \"%2\" is not a valid name.")
                                 .arg(lastName(source), m_request.destination), EINVAL, false);
            return;
        }
        Node node;
        node.path = source;
        node.nameAt = source.lastIndexOf('/') + 1;
        if (const int error = io::lstatPath(source, node.st)) {
            askError(source, QStringLiteral("Cannot find \"%1\": %2.").arg(shown(source), errorText(error)), error, false);
            return;
        }
        m_progress.itemsTotal = 1;
        if (target == source) {
            itemDone(source);
            return;
        }
        const QByteArray targetDir = posix::parentPath(target);
        QByteArray finalName = newName;
        bool replace = false;
        struct stat existing;
        if (io::lstatPath(target, existing) == 0) {
            switch (resolveClash(node, target, existing)) {
            case Clash::Replace:
            case Clash::Merge:  // renaming onto a folder replaces it, never mixes contents
                replace = true;
                break;
            case Clash::KeepBoth:
                finalName = io::keepBothName(FolderRef(targetDir).fd(), newName, node.isDir());
                target = posix::joinPath(targetDir, finalName);
                break;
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
            m_result.created.append(shown(target));
            itemDone(source);
        }
    }

    FileOperationWorkers& workers()
    {
        if (!m_workers)
            m_workers = std::make_unique<FileOperationWorkers>(FileOperationWorkers::defaultHelpers());
        return *m_workers;
    }

    FileOperationEngine& m_engine;
    FileOperationQuestions& m_questions;
    std::unique_ptr<FileOperationWorkers> m_workers;
    const FileOperationRequest& m_request;
    FileOperationResult m_result;
    FileOperationProgress m_progress;
    std::chrono::steady_clock::time_point m_lastProgress{};
    std::optional<ConflictAnswer> m_conflictForAll;
    std::optional<ErrorAnswer> m_errorForAll;
    bool m_stop = false;
    int m_depth = 0;         // folders being copied or merged, one inside the other
    int m_insideHidden = 0;  // depth inside a folder built under a hidden name
};

FileOperationEngine::FileOperationEngine(FileOperationQuestions& questions) : m_questions(questions) {}

FileOperationEngine::~FileOperationEngine() = default;

FileOperationResult FileOperationEngine::run(const FileOperationRequest& request)
{
    Run run(*this, request);
    return run.execute();
}

}  // namespace platform
