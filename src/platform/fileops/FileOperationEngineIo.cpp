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
#include <unistd.h>

namespace platform::fileops {

namespace {

using posix::Fd;

// Room for the kernel's terminator: a path this long or longer is walked.
constexpr qsizetype kDirectPathLimit = PATH_MAX - 16;
// Random hidden names tried before one that exists is taken anyway (the
// call that uses it then fails with EEXIST rather than this one looping).
constexpr int kHiddenNameTries = 64;

mode_t copiedMode(const struct stat& st) { return st.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID); }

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

void setFolderMetadataAt(int dir, const char* name, const struct stat& source)
{
    // Best effort, as for any file manager: a folder whose mode or times
    // cannot be set is still a complete copy.
    ::fchmodat(dir, name, copiedMode(source), 0);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::utimensat(dir, name, times, AT_SYMLINK_NOFOLLOW);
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

bool isStalePart(const char* name)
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
    if (!ok || pid <= 0 || pid > INT_MAX || pid == ::getpid())
        return false;
    // ESRCH only: a process of another user answers EPERM and still runs.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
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

bool isSameOrInside(const QByteArray& inner, const QByteArray& outer)
{
    auto resolved = [](const QByteArray& path) {
        // The inner path may not exist yet (a destination to be created):
        // resolve its longest existing ancestor and keep the rest.
        QByteArray head = path, tail;
        for (;;) {
            char* real = ::realpath(head.constData(), nullptr);
            if (real) {
                QByteArray out(real);
                std::free(real);
                return tail.isEmpty() ? out : posix::joinPath(out, tail);
            }
            if (head == "/" || head.isEmpty())
                return path;
            const QByteArray last = posix::lastComponent(head);
            tail = tail.isEmpty() ? last : last + "/" + tail;
            head = posix::parentPath(head);
        }
    };
    const QByteArray a = resolved(inner), b = resolved(outer);
    return a == b || (a.startsWith(b) && (b.endsWith('/') || a.at(b.size()) == '/'));
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace platform::fileops
