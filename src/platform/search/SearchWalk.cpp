/*
 * Walks a folder tree depth first with an explicit stack of paths. It matches each entry's name
 * and, where allowed, its contents, and hands hits, unreadable items and progress to the caller's
 * callbacks. run seeds the stack with the scope, readFolder lists one folder and queues its
 * subfolders, enterOnce refuses folders already seen or on another slow volume, and report stats a
 * match for its facts. One Walk serves one call of walkSearch.
 */
#include "platform/search/SearchWalk.h"

#include "platform/posix/DirectoryReader.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/MountTable.h"
#include "platform/posix/PosixPath.h"
#include "platform/search/ContentFind.h"
#include "platform/search/NameMatch.h"

#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

// walked fires once every 256 entries, counted across all folders with hidden ones included.
constexpr int kWalkedEvery = 256;

struct FolderKey {
    dev_t device;
    ino_t inode;
    friend bool operator==(const FolderKey&, const FolderKey&) = default;
};

// Device and inode are folded into one 64-bit value; pairs that collide are told apart by
// operator==.
size_t qHash(const FolderKey& key, size_t seed = 0) { return ::qHash(quint64(key.inode) ^ (quint64(key.device) << 40), seed); }

FileFacts factsOf(const struct stat& st)
{
    FileFacts facts;
    facts.size = S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size);
    facts.modifiedSeconds = st.st_mtim.tv_sec;
    facts.modifiedNanoseconds = std::uint32_t(st.st_mtim.tv_nsec);
    facts.mode = st.st_mode;
    return facts;
}

class Walk {
public:
    Walk(const SearchSpec& spec, const std::atomic<bool>& cancelled, const SearchEvents& events)
        : m_words(QString(spec.words)), m_namesOnly(spec.namesOnly), m_cancelled(cancelled), m_events(events),
          m_scopeVolume(MountTable::slowVolumeOf(decodeFileName(spec.scope)))
    {
    }

    void run(const QByteArray& scope)
    {
        if (m_words.isEmpty())
            return;
        std::vector<QByteArray> folders{scope};
        struct stat st;
        // If the scope cannot be stated, m_scopeDevice stays 0 and folders on a nonzero device go
        // through the slow-volume check.
        if (posix::statPath(scope, st, true) == 0)
            m_scopeDevice = st.st_dev;
        while (!folders.empty() && !m_cancelled.load()) {
            const QByteArray folder = std::move(folders.back());
            folders.pop_back();
            readFolder(folder, folders);
        }
    }

private:
    void readFolder(const QByteArray& folder, std::vector<QByteArray>& folders)
    {
        DirectoryReader reader(folder);
        if (!reader.isOpen()) {
            if (m_events.unreadable)
                m_events.unreadable(folder, reader.error());
            return;
        }
        struct stat own;
        // A folder whose fstat fails is skipped without an unreadable event.
        if (::fstat(reader.fd(), &own) != 0 || !enterOnce(folder, own))
            return;
        std::vector<QByteArray> below;
        while (const DirectoryEntry* entry = reader.next()) {
            if (m_cancelled.load())
                return;
            if (++m_walked % kWalkedEvery == 0 && m_events.walked)
                m_events.walked();
            // This also skips "." and "..", so a folder never queues itself or its parent.
            if (entry->name[0] == '.')
                continue;
            unsigned char type = entry->type;
            struct stat st;
            bool stated = false;
            // The entry is stated without following links, so a link to a folder counts as a link
            // and is not queued.
            if (type == DT_UNKNOWN) {
                if (::fstatat(reader.fd(), entry->name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;  // gone while listed
                stated = true;
                type = S_ISDIR(st.st_mode) ? DT_DIR : (S_ISLNK(st.st_mode) ? DT_LNK : DT_REG);
            }
            auto path = [&] { return posix::joinPath(folder, entry->nameBytes()); };
            // A folder is queued even when its name matches, so the walk continues below a
            // matching folder.
            if (type == DT_DIR)
                below.push_back(path());
            // A name match is reported without reading the contents and with an empty context.
            if (m_words.matchesRawName(entry->name, entry->nameSize)) {
                report(reader.fd(), entry->name, path(), stated ? &st : nullptr, QString());
                continue;
            }
            // Contents are read of regular files only: a FIFO or a device
            // would block or never end, a link is read where it leads to.
            if (m_namesOnly || m_words.foldedWords().isEmpty() || m_words.hasMasks() || type != DT_REG
                || !hasContentReader(decodeFileName(entry->name, entry->nameSize)))
                continue;
            const QByteArray file = path();
            const ContentFind find = findInContents(file, m_words.foldedWords(), m_cancelled);
            if (find.outcome == ContentFind::Outcome::Found)
                report(reader.fd(), entry->name, file, stated ? &st : nullptr, find.context);
            else if (find.outcome == ContentFind::Outcome::Unreadable && m_events.unreadable)
                m_events.unreadable(file, find.error);
        }
        // A listing error part way through is reported after the entries already read have been
        // handled.
        if (reader.error() && m_events.unreadable)
            m_events.unreadable(folder, reader.error());
        // Depth first, in the order listed.
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            folders.push_back(std::move(*it));
    }

    bool enterOnce(const QByteArray& folder, const struct stat& own)
    {
        // Only folders on a device other than the scope's are looked up; such a folder is refused
        // only when it is on a slow volume other than the scope's own.
        if (own.st_dev != m_scopeDevice) {
            const QString volume = MountTable::slowVolumeOf(decodeFileName(folder));
            if (!volume.isEmpty() && volume != m_scopeVolume)
                return false;
        }
        // The key is marked on first entry, so a second path to the same folder, such as through a
        // bind mount, is skipped.
        const FolderKey key{own.st_dev, own.st_ino};
        if (m_visited.contains(key))
            return false;
        m_visited.insert(key);
        return true;
    }

    void report(int dirFd, const char* name, const QByteArray& path, const struct stat* known, const QString& context)
    {
        struct stat st;
        if (known)
            st = *known;
        else if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return;  // gone while listed
        FoundFile found;
        found.path = path;
        found.context = context;
        // The link flag stays, while the facts come from the target when it can be stated; a
        // dangling link keeps its own stat.
        if (S_ISLNK(st.st_mode)) {
            found.flags |= fileflag::Link;
            struct stat target;
            if (::fstatat(dirFd, name, &target, 0) == 0)
                st = target;  // a link shows what it leads to
        }
        // A link to a folder is flagged Folder as well, because st now holds the target's stat.
        if (S_ISDIR(st.st_mode))
            found.flags |= fileflag::Folder;
        found.facts = factsOf(st);
        if (m_events.found)
            m_events.found(found);
    }

    SearchWords m_words;
    bool m_namesOnly;
    const std::atomic<bool>& m_cancelled;
    const SearchEvents& m_events;
    QString m_scopeVolume;
    dev_t m_scopeDevice = 0;
    QSet<FolderKey> m_visited;
    std::uint64_t m_walked = 0;
};

}  // namespace

void walkSearch(const SearchSpec& spec, const std::atomic<bool>& cancelled, const SearchEvents& events)
{
    Walk(spec, cancelled, events).run(spec.scope);
}

}  // namespace platform
