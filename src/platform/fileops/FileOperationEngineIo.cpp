#include "platform/fileops/FileOperationEngineIo_p.h"

#include "platform/base/UniqueName.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform::fileops {

namespace {

using posix::Fd;

// Room for the kernel's terminator: a path this long or longer is walked.
constexpr qsizetype kDirectPathLimit = PATH_MAX - 16;
// Random hidden names tried before one that exists is taken anyway (the
// call that uses it then fails with EEXIST rather than this one looping).
constexpr int kHiddenNameTries = 64;

// This machine in the engine's hidden names: the first 12 digits of the
// systemd machine id, else of a hash of the host name. A network folder
// seen by several machines holds the names of each; only this machine's
// processes can be checked.
const QByteArray& machineToken()
{
    static const QByteArray token = [] {
        QFile file(QStringLiteral("/etc/machine-id"));
        QByteArray id = file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray();
        if (id.size() < 12) {
            char host[256] = {};
            ::gethostname(host, sizeof host - 1);
            id = QByteArray::number(qHash(QByteArray(host)), 16).rightJustified(12, '0');
        }
        return id.left(12).toLower();
    }();
    return token;
}

QByteArray hiddenName(int dir, const char* kind)
{
    QByteArray name;
    for (int attempt = 0; attempt < kHiddenNameTries; ++attempt) {
        name = ".vantrel-" + machineToken() + "-" + QByteArray::number(::getpid()) + "-"
               + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + kind;
        struct stat st;
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            break;
    }
    return name;
}

}  // namespace

AtPath::AtPath(const QByteArray& path)
{
    if (path.size() < kDirectPathLimit) {
        m_name = path;
        return;
    }
    m_holder = posix::openDirectory(posix::parentPath(path));
    if (!m_holder) {
        m_error = errno;
        m_dir = -1;  // every call on it fails with EBADF rather than acting elsewhere
        return;
    }
    m_dir = m_holder.get();
    m_name = posix::lastComponent(path);
}

int lstatPath(const QByteArray& path, struct stat& st)
{
    const AtPath at(path);
    if (at.error())
        return at.error();
    return ::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int statPath(const QByteArray& path, struct stat& st)
{
    const AtPath at(path);
    if (at.error())
        return at.error();
    return ::fstatat(at.dir(), at.name(), &st, 0) == 0 ? 0 : errno;
}

Fd openFolder(const QByteArray& path, bool noFollow)
{
    const AtPath at(path);
    if (at.error()) {
        errno = at.error();
        return Fd();
    }
    return Fd(::openat(at.dir(), at.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0)));
}

int makeFolderAt(int dir, const char* name, mode_t mode)
{
    return ::mkdirat(dir, name, mode) == 0 ? 0 : errno;
}

void setFolderMetadataAt(int dir, const char* name, const struct stat& source, bool keepOwner)
{
    // Best effort, as for any file manager: a folder whose owner, mode or
    // times cannot be set is still a complete copy.
    bool ownerKept = false;
    if (keepOwner) {
        struct stat now;
        ownerKept = (::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_uid == source.st_uid
                     && now.st_gid == source.st_gid)
                    || ::fchownat(dir, name, source.st_uid, source.st_gid, AT_SYMLINK_NOFOLLOW) == 0;
    }
    ::fchmodat(dir, name, copiedModeOf(source, ownerKept), 0);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::utimensat(dir, name, times, AT_SYMLINK_NOFOLLOW);
}

mode_t copiedModeOf(const struct stat& source, bool keepSetId)
{
    return source.st_mode & 07777 & (keepSetId ? mode_t(07777) : ~mode_t(S_ISUID | S_ISGID));
}

bool copyOwner(int out, const struct stat& source)
{
    struct stat now;
    if (::fstat(out, &now) == 0 && now.st_uid == source.st_uid && now.st_gid == source.st_gid)
        return true;
    return ::fchown(out, source.st_uid, source.st_gid) == 0;
}

void copyExtendedAttributes(int in, int out, bool keepOwner)
{
    std::vector<char> names(1024);
    ssize_t listed;
    for (;;) {
        listed = ::flistxattr(in, names.data(), names.size());
        if (listed >= 0)
            break;
        if (errno != ERANGE)
            return;  // ENOTSUP: the source has none to give
        const ssize_t needed = ::flistxattr(in, nullptr, 0);
        if (needed < 0)
            return;
        names.resize(std::size_t(needed) + 1);
    }
    std::vector<char> value(4096);
    for (ssize_t at = 0; at < listed;) {
        const char* name = names.data() + at;
        at += ssize_t(std::strlen(name)) + 1;
        // A capability lets a program do what its owner may: like the
        // set-id bits, a copy for someone else does not take it along.
        if (!keepOwner && std::strcmp(name, "security.capability") == 0)
            continue;
        ssize_t size;
        for (;;) {
            size = ::fgetxattr(in, name, value.data(), value.size());
            if (size >= 0 || errno != ERANGE)
                break;
            const ssize_t needed = ::fgetxattr(in, name, nullptr, 0);
            if (needed < 0)
                break;
            value.resize(std::size_t(needed) + 1);
        }
        // A target without extended attributes (ENOTSUP) or without the
        // right to this one (EPERM for trusted.*) keeps the rest.
        if (size >= 0)
            ::fsetxattr(out, name, value.data(), std::size_t(size), 0);
    }
}

int renameNoReplace(int fromDir, const char* from, int toDir, const char* to)
{
    return posix::renameNoReplaceAt(fromDir, from, toDir, to);
}

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    const AtPath a(from), b(to);
    if (a.error() || b.error())
        return a.error() ? a.error() : b.error();
    return renameNoReplace(a.dir(), a.name(), b.dir(), b.name());
}

QByteArray temporaryName(int dir) { return hiddenName(dir, ".part"); }

QByteArray temporaryName(const QByteArray& dir)
{
    const Fd fd = openFolder(dir);
    return temporaryName(fd ? fd.get() : -1);
}

QByteArray asideName(int dir) { return hiddenName(dir, ".old"); }

int holdPart(int fd, bool forWriting)
{
    struct flock lock {};
    lock.l_type = forWriting ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

int makeHeldFolder(int dir, const QByteArray& name, mode_t mode, Fd& held)
{
    const QByteArray init = hiddenName(dir, ".init");
    if (::mkdirat(dir, init.constData(), mode) != 0)
        return errno;
    Fd fd(::openat(dir, init.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    int error = fd ? holdPart(fd.get(), false) : errno;
    if (!error)
        error = renameNoReplace(dir, init.constData(), dir, name.constData());
    if (error) {
        ::unlinkat(dir, init.constData(), AT_REMOVEDIR);
        return error;
    }
    held = std::move(fd);
    return 0;
}

int openHeldFile(int dir, mode_t mode, QByteArray& name, Fd& file)
{
    const QByteArray init = hiddenName(dir, ".init");
    Fd fd(::openat(dir, init.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd)
        return errno;
    int error = holdPart(fd.get(), true);
    for (int attempt = 0; !error && attempt < kHiddenNameTries; ++attempt) {
        name = temporaryName(dir);
        error = renameNoReplace(dir, init.constData(), dir, name.constData());
        if (error != EEXIST)
            break;
    }
    if (error) {
        ::unlinkat(dir, init.constData(), 0);
        return error;
    }
    file = std::move(fd);
    return 0;
}

bool isStalePart(int dir, const char* name)
{
    // ".vantrel-<machine>-<pid>-<random>.part"
    const QByteArray text(name);
    const QByteArray prefix = ".vantrel-" + machineToken() + "-";
    if (!text.startsWith(prefix) || !text.endsWith(".part"))
        return false;
    const qsizetype dash = text.indexOf('-', prefix.size());
    if (dash < 0)
        return false;
    bool ok = false;
    const qint64 pid = text.mid(prefix.size(), dash - prefix.size()).toLongLong(&ok);
    if (!ok || pid <= 0 || pid > INT_MAX)
        return false;
    // The pid says nothing about liveness: a writer in another pid
    // namespace has another number here, and a number is reused. The
    // writer's lock does: it goes only with the writer's descriptor.
    const Fd fd(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd.get(), F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
}

int keepBothName(int dir, const QByteArray& name, bool isFolder, QByteArray& chosen)
{
    QByteArray stem = name, extension;
    const qsizetype dot = name.lastIndexOf('.');
    if (!isFolder && dot > 0) {
        stem = name.left(dot);
        extension = name.mid(dot);
    }
    return firstFreeName(stem, extension, 2, [dir](const QByteArray& candidate) {
        struct stat st;
        if (::fstatat(dir, candidate.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return EEXIST;
        return errno == ENOENT ? 0 : errno;
    }, chosen);
}

int existingAncestorStat(const QByteArray& path, struct stat& st)
{
    QByteArray head = path;
    for (;;) {
        const int error = statPath(head, st);
        if (error != ENOENT && error != ENOTDIR)
            return error;
        if (head == "/" || head.isEmpty())
            return error;
        head = posix::parentPath(head);
    }
}

bool isSameOrInside(const QByteArray& inner, const QByteArray& outer)
{
    struct stat outerStat;
    if (statPath(outer, outerStat) != 0)
        return false;
    // The longest existing part of `inner`, links resolved; its ancestors
    // by path are then the folders that really hold it (a mount point's
    // parent above a mounted folder), each compared by identity.
    QByteArray head = inner, real;
    for (;;) {
        struct stat st;
        if (statPath(head, st) == 0) {
            if (char* resolved = ::realpath(head.constData(), nullptr)) {
                real = resolved;
                std::free(resolved);
            } else {
                real = head;
            }
            break;
        }
        if (head == "/" || head.isEmpty())
            return false;
        head = posix::parentPath(head);
    }
    for (QByteArray at = real;; at = posix::parentPath(at)) {
        struct stat st;
        if (statPath(at, st) == 0 && sameObject(st, outerStat))
            return true;
        if (at == "/" || at.isEmpty() || !at.startsWith('/'))
            return false;
    }
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace platform::fileops
