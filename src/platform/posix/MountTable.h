#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The mounted volumes, read from /proc/self/mounts. They are the "drives" of
// the shell namespace: a path belongs to the volume whose mount point is its
// longest prefix, and a volume's mount point is its "drive root".
namespace platform {

struct Mount {
    QString source;      // device, or the remote name of a network mount
    QString mountPoint;  // absolute, lossless (decodeFileName of the kernel's bytes)
    QString fsType;      // "ext4", "nfs4", "fuse.sshfs", ...
    QStringList options;
    bool isNetwork = false;
    // Whether a file manager's device list shows it (see isUserVisibleMount).
    bool isUserVisible = false;
    bool isReadOnly = false;
};

class MountTable {
public:
    MountTable() = default;

    // Parses the text of a mounts file (one mount a line: source, mount
    // point, type, options, dump, pass; blanks inside fields escaped as
    // octal \040). Lines that do not have four fields are skipped. `home`
    // is the user's home folder, whose own mounts are shown to the user.
    static MountTable parse(const QByteArray& text, const QString& home);
    static MountTable parse(const QByteArray& text);
    // Reads and parses a mounts file; an unreadable file gives an empty table.
    static MountTable read(const QString& file = QStringLiteral("/proc/self/mounts"));

    // The system's table, shared by every thread. It is re-read only when
    // the kernel reports that the mounts changed, so asking is cheap.
    static std::shared_ptr<const MountTable> current();

    // All mounts in mount order. A later mount on the same point hides the
    // earlier one, as in the kernel.
    const QList<Mount>& mounts() const { return m_mounts; }
    // The mounts a user sees as volumes, one per mount point, in mount order.
    QList<Mount> userVisible() const;

    // The mount holding `path` (an absolute path; no file-system access, no
    // symlink resolution): the one whose mount point is the longest prefix
    // on a component boundary. None for a relative or empty path, or when
    // no mount matches.
    const Mount* mountOf(const QString& path) const;
    // The mount point of the volume holding `path`; "/" for an absolute
    // path when the table knows no mount for it, empty for a relative path.
    QString volumeOf(const QString& path) const;

    // File-system types that live on another machine (nfs, cifs, sshfs, ...).
    static bool isNetworkFsType(const QString& fsType);
    // Types whose calls may wait on something other than a local disk:
    // network file systems, and FUSE file systems of a type not known to
    // be local (a FUSE daemon may be anything).
    static bool isSlowFsType(const QString& fsType);
    // The mount point of the slow volume holding `path` by the current
    // table, or empty when the path lies on a local volume. Folders named
    // in VANTREL_SLOW_VOLUMES (':'-separated absolute paths) count as slow
    // volumes of their own, for a local mount that is slow too (an old USB
    // stick, a FUSE file system we do not know) and for tests. No
    // file-system access: it is safe to ask on the user-interface thread.
    static QString slowVolumeOf(const QString& path);
    // The folders named in VANTREL_SLOW_VOLUMES, cleaned, in their order.
    static QStringList namedSlowVolumes();
    // The time the first listing on the volume holding `path` took to give
    // its first entry. A local volume that answered that slowly (a disk
    // spun down, a failing stick) counts as slow from then on; a slow
    // volume stays slow whatever it answered. Any thread.
    static constexpr qint64 kSlowFirstReplyMs = 1000;
    static void noteFirstReply(const QString& path, qint64 milliseconds);
    // The volume's first reply as noted, or -1.
    static qint64 firstReplyOf(const QString& path);
    // Decodes the octal escapes (\040, \011, \012, \134) of a mounts field.
    static QByteArray unescape(QByteArrayView field);

private:
    QList<Mount> m_mounts;
};

}  // namespace platform
