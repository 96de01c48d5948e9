/*
 * Reads the kernel's mount list into a table of Mount records and answers which mount holds a path
 * and whether its volume counts as slow. parse splits each line into fields, unescapes and decodes
 * them, and marks each mount as network, read-only and user-visible. current keeps one shared
 * parsed snapshot of /proc/self/mounts and replaces it only when poll reports a change. mountOf
 * picks the longest mount point on a component boundary, and the static lookups slowVolumeOf,
 * noteFirstReply and firstReplyOf all go through current and mountOf. First-reply times and
 * measured-slow volumes live in one process-wide record guarded by its own mutex.
 */
#include "platform/posix/MountTable.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/posix/ReadAll.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace platform {

namespace {

// Types that never hold user files: kernel interfaces, memory file systems
// and containers of packaged software.
bool isSystemFsType(const QString& type)
{
    // Built once on first call; function-local static initialisation is thread-safe in C++11 and
    // later, so concurrent parses may share it.
    static const QSet<QString> types = {
        QStringLiteral("proc"),        QStringLiteral("sysfs"),      QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),      QStringLiteral("tmpfs"),      QStringLiteral("ramfs"),
        QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),    QStringLiteral("mqueue"),
        QStringLiteral("debugfs"),     QStringLiteral("tracefs"),    QStringLiteral("securityfs"),
        QStringLiteral("pstore"),      QStringLiteral("bpf"),        QStringLiteral("configfs"),
        QStringLiteral("fusectl"),     QStringLiteral("hugetlbfs"),  QStringLiteral("autofs"),
        QStringLiteral("binfmt_misc"), QStringLiteral("nsfs"),       QStringLiteral("efivarfs"),
        QStringLiteral("rpc_pipefs"),  QStringLiteral("squashfs"),   QStringLiteral("overlay"),
        QStringLiteral("nfsd"),        QStringLiteral("selinuxfs"),  QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.portal"), QStringLiteral("fuse.lxcfs"), QStringLiteral("fuse.snapfuse"),
        QStringLiteral("none"),
    };
    return types.contains(type);
}

// `path` is `folder` or lies below it (no allocation: this runs per mount on
// every lookup).
bool isUnder(const QString& path, const QString& folder)
{
    // The boundary check keeps "/mnt/usb2" from counting as under "/mnt/usb": the character at
    // index 8 is '2', not '/'.
    return path.startsWith(folder) && (path.size() == folder.size() || path[folder.size()] == u'/');
}

bool hasHiddenComponent(const QString& relative)
{
    // Empty parts from doubled or leading slashes are skipped, so "/.cache/x" yields ".cache" and
    // "x"; the first part starting with '.' decides.
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (part.startsWith(u'.'))
            return true;
    }
    return false;
}

// What a file manager's device list shows: the root volume, volumes mounted
// where desktops mount removable media (/media, /run/media, /mnt), mounts in
// the user's home outside hidden folders, and network mounts; never kernel
// or memory file systems, nor anything below /proc, /sys, /dev, /run or /snap.
bool isUserVisibleMount(const Mount& m, const QString& home)
{
    // The order of the checks matters: "/" is shown whatever its type, "/run/media" is accepted
    // before the general "/run" exclusion, and "/media" and "/mnt" only after the system prefixes
    // are ruled out.
    if (m.mountPoint == u"/")
        return true;
    if (isSystemFsType(m.fsType))
        return false;
    if (isUnder(m.mountPoint, QStringLiteral("/run/media")))
        return true;
    for (const char* system : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot", "/var/lib"}) {
        if (isUnder(m.mountPoint, QLatin1String(system)))
            return false;
    }
    if (isUnder(m.mountPoint, QStringLiteral("/media")) || isUnder(m.mountPoint, QStringLiteral("/mnt")))
        return true;
    // With home "/home/u", a mount at "/home/u/.cache/x" leaves "/.cache/x", which has a hidden
    // part, so it is not shown; home itself falls through to the network test.
    if (!home.isEmpty() && home != u"/" && m.mountPoint != home && isUnder(m.mountPoint, home))
        return !hasHiddenComponent(m.mountPoint.mid(home.size()));
    return m.isNetwork;
}

QString cleanAbsolute(const QString& path)
{
    // An empty result means the path was relative; callers treat it as no match.
    if (!path.startsWith(u'/'))
        return {};
    // Most paths are clean already; cleaning them again costs an allocation.
    const bool clean = !path.contains(QStringLiteral("//")) && !path.contains(QStringLiteral("/./")) &&
                       !path.contains(QStringLiteral("/../")) && !path.endsWith(QStringLiteral("/.")) &&
                       !path.endsWith(QStringLiteral("/..")) && (path.size() == 1 || !path.endsWith(u'/'));
    // For example "/a//b/" fails the clean test and becomes "/a/b"; an already clean path is
    // returned unchanged without allocating.
    return clean ? path : QDir::cleanPath(path);
}

}  // namespace

QByteArray MountTable::unescape(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // An escape needs all three digits present, so i + 3 must be a valid index; the first
        // digit is limited to 0 to 3 so the value fits in a byte. Anything else, such as a
        // trailing "\04", is copied as it stands.
        if (c == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            // For "\040": (0 << 6) | (4 << 3) | 0 = 32, a space; the loop then skips the three
            // digits.
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += c;
        }
    }
    return out;
}

bool MountTable::isNetworkFsType(const QString& fsType)
{
    static const QSet<QString> types = {
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),       QStringLiteral("cifs"),
        QStringLiteral("smb3"),       QStringLiteral("smbfs"),      QStringLiteral("ncpfs"),
        QStringLiteral("afs"),        QStringLiteral("9p"),         QStringLiteral("coda"),
        QStringLiteral("ceph"),       QStringLiteral("glusterfs"),  QStringLiteral("lustre"),
        QStringLiteral("davfs"),      QStringLiteral("sshfs"),      QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.rclone"), QStringLiteral("fuse.s3fs"), QStringLiteral("fuse.glusterfs"),
        QStringLiteral("fuse.ceph"),  QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.curlftpfs"),
    };
    return types.contains(fsType);
}

bool MountTable::isSlowFsType(const QString& fsType)
{
    static const QSet<QString> localFuse = {QStringLiteral("fuse.lxcfs"), QStringLiteral("fuse.portal"),
                                            QStringLiteral("fuse.bindfs"), QStringLiteral("fuse.squashfuse")};
    // Every "fuse." type outside the four known local ones counts as slow, so "fuse.bindfs" is
    // fast but an unknown "fuse.foo" is slow.
    return isNetworkFsType(fsType) || (fsType.startsWith(QLatin1String("fuse.")) && !localFuse.contains(fsType));
}

MountTable MountTable::parse(const QByteArray& text) { return parse(text, QDir::homePath()); }

MountTable MountTable::parse(const QByteArray& text, const QString& home)
{
    MountTable table;
    // Cleaning home drops a trailing slash, which isUnder's boundary test would otherwise miss.
    const QString cleanHome = home.isEmpty() ? QString() : QDir::cleanPath(home);
    for (const QByteArray& line : text.split('\n')) {
        QList<QByteArray> fields;
        // Empty pieces are dropped, so runs of spaces between fields are tolerated.
        for (const QByteArray& f : line.split(' ')) {
            if (!f.isEmpty())
                fields.append(f);
        }
        // A blank line, including the one after the final newline, has no fields and is skipped
        // here.
        if (fields.size() < 4)
            continue;
        Mount m;
        m.source = decodeFileName(unescape(fields[0]));
        m.mountPoint = decodeFileName(unescape(fields[1]));
        m.fsType = QString::fromUtf8(unescape(fields[2]));
        m.options = QString::fromUtf8(unescape(fields[3])).split(u',', Qt::SkipEmptyParts);
        // Entries whose decoded mount point is not absolute are dropped, so mountOf only ever
        // compares absolute paths.
        if (!m.mountPoint.startsWith(u'/'))
            continue;
        m.isReadOnly = m.options.contains(QStringLiteral("ro"));
        m.isNetwork = isNetworkFsType(m.fsType);
        m.isUserVisible = isUserVisibleMount(m, cleanHome);
        table.m_mounts.append(std::move(m));
    }
    return table;
}

MountTable MountTable::read(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // /proc files report size 0: read until the end instead of by size.
    return parse(f.readAll());
}

namespace {

struct SystemMounts {
    std::mutex lock;
    // Opened lazily under the lock; a failed open stores -1, so the open is never retried.
    int fd = -2;  // -2: not opened yet, -1: cannot be opened
    std::shared_ptr<const MountTable> snapshot;
};

}  // namespace

std::shared_ptr<const MountTable> MountTable::current()
{
    static SystemMounts state;
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.fd == -2)
        state.fd = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    // A first call always parses; later calls parse only when poll reports a change.
    bool stale = !state.snapshot;
    if (state.fd >= 0 && !stale) {
        // The kernel marks the mounts file with POLLPRI|POLLERR once after
        // every change of the mount namespace.
        pollfd p{state.fd, POLLPRI, 0};
        // A zero timeout makes poll only look, never wait; without a pending event the old
        // snapshot is kept.
        stale = ::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR));
    }
    if (stale) {
        // A fresh object is built rather than changing the old one, so callers still holding the
        // previous snapshot see it unchanged. If the file could not be opened, the empty table
        // becomes the snapshot for good.
        auto table = std::make_shared<MountTable>();
        if (state.fd >= 0)
            *table = parse(readAllFromStart(state.fd));
        state.snapshot = std::move(table);
    }
    return state.snapshot;
}

QList<Mount> MountTable::userVisible() const
{
    QList<Mount> out;
    for (const Mount& m : m_mounts) {
        // A later mount on the same point replaces the earlier one in place.
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const Mount& o) { return o.mountPoint == m.mountPoint; });
        // The earlier entry is removed even when the later mount is hidden, so /mnt/a mounted as
        // ext4 and then as tmpfs appears nowhere in the result.
        if (same != out.end())
            out.erase(same);
        if (m.isUserVisible)
            out.append(m);
    }
    return out;
}

const Mount* MountTable::mountOf(const QString& path) const
{
    const QString clean = cleanAbsolute(path);
    if (clean.isEmpty())
        return nullptr;
    const Mount* best = nullptr;
    for (const Mount& m : m_mounts) {
        // isUnder("/a", "/") would test path[1] for '/', so the root mount needs its own test.
        const bool holds = m.mountPoint == u"/" || isUnder(clean, m.mountPoint);
        // ">=": of two mounts on the same point the later one is on top.
        if (holds && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = &m;
    }
    return best;
}

namespace {

struct MeasuredVolumes {
    std::mutex lock;
    QHash<QString, qint64> firstReply;  // by mount point
    QStringList slow;                   // local volumes measured slow
};

MeasuredVolumes& measured()
{
    static MeasuredVolumes volumes;
    return volumes;
}

}  // namespace

void MountTable::noteFirstReply(const QString& path, qint64 milliseconds)
{
    const std::shared_ptr<const MountTable> table = current();
    const Mount* mount = table ? table->mountOf(path) : nullptr;
    if (!mount)
        return;
    MeasuredVolumes& volumes = measured();
    std::lock_guard guard(volumes.lock);
    // Only the first measurement per mount point is kept; later notes for the same volume are
    // ignored.
    if (volumes.firstReply.contains(mount->mountPoint))
        return;
    volumes.firstReply.insert(mount->mountPoint, milliseconds);
    // Types already slow by isSlowFsType are not added; slowVolumeOf reports them without this
    // list.
    if (milliseconds >= kSlowFirstReplyMs && !isSlowFsType(mount->fsType))
        volumes.slow.append(mount->mountPoint);
}

qint64 MountTable::firstReplyOf(const QString& path)
{
    const std::shared_ptr<const MountTable> table = current();
    const Mount* mount = table ? table->mountOf(path) : nullptr;
    MeasuredVolumes& volumes = measured();
    std::lock_guard guard(volumes.lock);
    return mount ? volumes.firstReply.value(mount->mountPoint, -1) : -1;
}

QStringList MountTable::namedSlowVolumes()
{
    QStringList volumes;
    // The variable is read on every call, so changing it takes effect on the next lookup.
    const QString named = qEnvironmentVariable("VANTREL_SLOW_VOLUMES");
    for (const QString& volume : named.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString clean = cleanAbsolute(volume);
        if (!clean.isEmpty() && !volumes.contains(clean))
            volumes.append(clean);
    }
    return volumes;
}

QString MountTable::slowVolumeOf(const QString& path)
{
    const QStringList named = namedSlowVolumes();
    if (!named.isEmpty()) {
        const QString clean = cleanAbsolute(path);
        for (const QString& volume : named) {
            // Named folders win over the mount table: a path below one is slow even on a local
            // mount.
            if (!clean.isEmpty() && (clean == volume || isUnder(clean, volume)))
                return volume;
        }
    }
    const std::shared_ptr<const MountTable> table = current();
    const Mount* mount = table ? table->mountOf(path) : nullptr;
    if (!mount)
        return {};
    if (isSlowFsType(mount->fsType))
        return mount->mountPoint;
    MeasuredVolumes& volumes = measured();
    std::lock_guard guard(volumes.lock);
    // A local mount counts as slow only after noteFirstReply measured at least kSlowFirstReplyMs
    // on it.
    return volumes.slow.contains(mount->mountPoint) ? mount->mountPoint : QString();
}

QString MountTable::volumeOf(const QString& path) const
{
    if (const Mount* m = mountOf(path))
        return m->mountPoint;
    // An absolute path with no matching mount still gets "/", so absolute paths always have a
    // volume.
    return path.startsWith(u'/') ? QStringLiteral("/") : QString();
}

}  // namespace platform
