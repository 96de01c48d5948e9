/*
 * Reads one object's facts with a single statx that does not follow links, then adds owner and
 * group names, whether its parent folder allows renames, and a link's target; separately it lists
 * the groups the process may assign and applies chmod and lchown, turning an errno into a sentence
 * naming the object.
 */
#include "platform/posix/FileFacts.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QDateTime timeOf(const struct statx_timestamp& stamp)
{
    // Whole seconds plus the nanoseconds cut down to milliseconds: tv_sec 10 and tv_nsec 999999999
    // give 10999.
    return QDateTime::fromMSecsSinceEpoch(qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000);
}

QString userName(uid_t uid)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // On any lookup failure, including no matching account, the name falls back to the number as
    // text.
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString groupName(gid_t gid)
{
    struct group entry {};
    struct group* found = nullptr;
    char buffer[8192];
    if (::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

QString failure(const char* what, const QByteArray& rawPath, int error)
{
    return QStringLiteral("%1 of \"%2\" could not be changed: %3.")
        .arg(QLatin1String(what), decodeFileName(rawPath), QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

FileFacts readFileFacts(const QByteArray& rawPath)
{
    FileFacts facts;
    struct statx st {};
    // STATX_BTIME is only asked for; the kernel sets it in stx_mask only when the file system
    // returns a birth time, which the check below relies on.
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (::statx(AT_FDCWD, rawPath.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &st) != 0) {
        facts.error = errno;
        return facts;
    }
    facts.isFolder = S_ISDIR(st.stx_mode);
    facts.isLink = S_ISLNK(st.stx_mode);
    facts.size = qint64(st.stx_size);
    if (st.stx_mask & STATX_BTIME)
        facts.created = timeOf(st.stx_btime);
    facts.modified = timeOf(st.stx_mtime);
    facts.accessed = timeOf(st.stx_atime);
    facts.owner = st.stx_uid;
    facts.group = st.stx_gid;
    facts.ownerName = userName(st.stx_uid);
    facts.groupName = groupName(st.stx_gid);
    // 07777 keeps the rwx bits with setuid, setgid and sticky, and drops the file-type bits.
    facts.permissions = st.stx_mode & 07777;
    const QByteArray folder = posix::parentPath(rawPath);
    // Renaming needs write and search on the parent; a path with an empty parent is checked
    // against "/".
    facts.folderWritable = ::access(folder.isEmpty() ? "/" : folder.constData(), W_OK | X_OK) == 0;
    if (facts.isLink) {
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(rawPath.constData(), target.data(), std::size_t(target.size()));
        // readlink writes no terminating NUL and returns the byte count or -1, so only its first n
        // bytes are the target.
        if (n >= 0)
            facts.linkTarget = decodeFileName(target.left(n));
    }
    return facts;
}

bool mayChangeModeOf(uid_t owner)
{
    return ::geteuid() == 0 || ::geteuid() == owner;
}

std::vector<GroupChoice> groupsToChoose()
{
    // The effective group goes in first since getgroups need not list it; the set drops
    // duplicates.
    QSet<gid_t> ids{::getegid()};
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> list(std::size_t(count), 0);
        const int got = ::getgroups(count, list.data());
        for (int i = 0; i < got; ++i)
            ids.insert(list[std::size_t(i)]);
    }
    std::vector<GroupChoice> result;
    for (gid_t id : std::as_const(ids))
        result.push_back({id, groupName(id)});
    std::sort(result.begin(), result.end(), [](const GroupChoice& a, const GroupChoice& b) { return a.name < b.name; });
    return result;
}

int changePermissions(const QByteArray& rawPath, mode_t permissions, QString* message)
{
    if (::chmod(rawPath.constData(), permissions & 07777) == 0)
        return 0;
    // Saved before failure() runs, since formatting the message may change errno.
    const int error = errno;
    if (message)
        *message = failure("The permissions", rawPath, error);
    return error;
}

int changeGroup(const QByteArray& rawPath, gid_t group, QString* message)
{
    // The link itself, never what it points to: that may be anywhere.
    if (::lchown(rawPath.constData(), uid_t(-1), group) == 0)
        return 0;
    const int error = errno;
    if (message)
        *message = failure("The group", rawPath, error);
    return error;
}

}  // namespace platform
