#include "work/items/ShellWorkItemsFolderSize.h"

#include "platform/posix/DirectoryReader.h"
#include "platform/posix/FileNameCodec.h"
#include "shell/PathShape.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace shell;

namespace work {

namespace {

// Folders kept open at once on the way down. Deeper folders give their
// descriptor back and are reopened through ".." of their child on the way
// up, so a deep tree never runs out of descriptors.
constexpr int kHeldFolders = 64;

int openFolderAt(int parentFd, const char* name, bool followLink)
{
    // O_DIRECTORY refuses anything but a folder before it is opened, so a
    // FIFO or a device is never opened and nothing blocks.
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
}

QByteArray readLinkAt(int dirFd, const char* name)
{
    QByteArray buffer(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlinkat(dirFd, name, buffer.data(), std::size_t(buffer.size()));
        if (n < 0)
            return {};
        if (n < buffer.size())
            return buffer.left(n);
        buffer.resize(buffer.size() * 2);
    }
}

// A link's text as an absolute path: a relative target hangs below the
// link's folder.
QString absoluteTarget(const QByteArray& folderPath, const QByteArray& linkText)
{
    if (linkText.isEmpty())
        return {};
    const QByteArray full = linkText.startsWith('/') ? linkText : folderPath + '/' + linkText;
    return QDir::cleanPath(platform::decodeFileName(full));
}

struct FolderId {
    dev_t dev;
    ino_t ino;
    bool operator<(const FolderId& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

}  // namespace

QString ReparseTarget(const QString& path)
{
    const QByteArray bytes = platform::encodeFileName(path);
    const int slash = bytes.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? bytes.left(slash) : QByteArray(slash == 0 ? "" : ".");
    return absoluteTarget(folder, readLinkAt(AT_FDCWD, bytes.constData()));
}

// The walk below a root folder, depth first, with an explicit stack of the
// folders it is inside.
class TZavFolderSizeWorkItem::Walk {
public:
    explicit Walk(TZavFolderSizeWorkItem& item) : m_item(item) {}
    ~Walk()
    {
        for (const Level& level : m_stack)
            if (level.fd >= 0)
                ::close(level.fd);
    }

    void Run(const QByteArray& rootBytes, bool rootIsLink)
    {
        const int fd = ::open(rootBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return;
        m_rootBytes = rootBytes;
        while (m_rootBytes.size() > 1 && m_rootBytes.endsWith('/'))
            m_rootBytes.chop(1);
        if (!Push(fd, {}, rootIsLink))
            return;
        while (!m_stack.empty() && !m_item.Cancelled()) {
            Level& top = m_stack.back();
            if (top.next < top.children.size()) {
                const Child child = top.children[top.next++];
                const int childFd = openFolderAt(top.fd, child.name.constData(), child.isLink);
                if (childFd >= 0)
                    Push(childFd, child.name, child.isLink);
            } else {
                Pop();
            }
        }
    }

private:
    struct Child {
        QByteArray name;
        bool isLink;
    };
    struct Level {
        int fd;  // -1 while given back
        FolderId id;
        QByteArray name;
        bool enteredByLink;
        std::vector<Child> children;
        std::size_t next = 0;
    };

    bool Push(int fd, const QByteArray& name, bool enteredByLink)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || m_ancestors.count({st.st_dev, st.st_ino})) {
            ::close(fd);
            return false;
        }
        m_ancestors.insert({st.st_dev, st.st_ino});
        m_stack.push_back(Level{fd, {st.st_dev, st.st_ino}, name, enteredByLink, {}, 0});
        ++m_held;
        ReadFolder(m_stack.back());
        GiveBackDescriptors();
        return true;
    }

    void Pop()
    {
        Level popped = std::move(m_stack.back());
        m_stack.pop_back();
        m_ancestors.erase(popped.id);
        if (!m_stack.empty()) {
            Level& parent = m_stack.back();
            if (parent.fd < 0) {
                // Only a child reached by its real name leads back through "..".
                if (popped.fd >= 0 && !popped.enteredByLink)
                    parent.fd = ReopenParent(popped.fd, parent.id);
                if (parent.fd >= 0) {
                    ++m_held;
                    m_scanFrom = std::min(m_scanFrom, m_stack.size() - 1);
                } else {
                    parent.next = parent.children.size();
                }
            }
        }
        if (popped.fd >= 0) {
            ::close(popped.fd);
            --m_held;
        }
    }

    static int ReopenParent(int childFd, const FolderId& expected)
    {
        const int fd = ::openat(childFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == expected.dev && st.st_ino == expected.ino)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    // Gives back the descriptors of the shallowest folders while too many
    // are open; the folder directly above the newest one stays open, and so
    // does a folder whose child was entered through a link.
    void GiveBackDescriptors()
    {
        while (m_held > kHeldFolders && m_scanFrom + 2 < m_stack.size()) {
            Level& level = m_stack[m_scanFrom];
            if (level.fd >= 0 && !m_stack[m_scanFrom + 1].enteredByLink) {
                ::close(level.fd);
                level.fd = -1;
                --m_held;
            }
            ++m_scanFrom;
        }
    }

    QByteArray FolderPath() const
    {
        QByteArray path = m_rootBytes;
        for (std::size_t i = 1; i < m_stack.size(); ++i) {
            if (!path.endsWith('/'))
                path += '/';
            path += m_stack[i].name;
        }
        return path;
    }

    void ReadFolder(Level& level)
    {
        // A reader of its own on a duplicate: the level keeps its descriptor
        // for the *at calls and for the way back up.
        platform::DirectoryReader dir(platform::posix::Fd(::fcntl(level.fd, F_DUPFD_CLOEXEC, 0)));
        if (!dir.isOpen())
            return;
        const bool followLinks = m_item.m_followReparsePoints || level.enteredByLink;
        while (const platform::DirectoryEntry* entry = dir.next()) {
            if (m_item.Cancelled())
                break;
            const char* name = entry->name;
            struct stat st {};
            if (::fstatat(level.fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;  // vanished meanwhile
            bool isLink = false;
            if (S_ISLNK(st.st_mode)) {
                if (!followLinks)
                    continue;
                const QString target = absoluteTarget(FolderPath(), readLinkAt(level.fd, name));
                if (target.isEmpty() || IsInsideFolder(m_item.m_rootPath, target))
                    continue;
                if (::fstatat(level.fd, name, &st, 0) != 0)
                    continue;  // dangling
                isLink = true;
            }
            if (S_ISDIR(st.st_mode)) {
                // A folder the walk is inside already would only loop.
                if (m_ancestors.count({st.st_dev, st.st_ino}))
                    continue;
                ++m_item.m_folderCount;
                level.children.push_back({entry->nameBytes(), isLink});
            } else {
                if (S_ISREG(st.st_mode))
                    m_item.m_size += st.st_size;
                ++m_item.m_fileCount;
            }
        }
        m_item.Publish();
    }

    TZavFolderSizeWorkItem& m_item;
    QByteArray m_rootBytes;
    std::vector<Level> m_stack;
    std::set<FolderId> m_ancestors;
    int m_held = 0;
    std::size_t m_scanFrom = 0;
};

TZavFolderSizeWorkItem::TZavFolderSizeWorkItem(const QString& rootPath, bool followReparsePoints, bool recursive)
    : m_rootPath(rootPath)
    , m_recursive(recursive)
    , m_followReparsePoints(followReparsePoints)
{
}

void TZavFolderSizeWorkItem::Publish()
{
    m_countedSize.store(m_size, std::memory_order_relaxed);
    m_countedFiles.store(m_fileCount, std::memory_order_relaxed);
    m_countedFolders.store(m_folderCount, std::memory_order_relaxed);
}

TZavFolderSizeWorkItem::Counted TZavFolderSizeWorkItem::Progress() const
{
    return {m_countedSize.load(std::memory_order_relaxed), m_countedFiles.load(std::memory_order_relaxed),
            m_countedFolders.load(std::memory_order_relaxed)};
}

void TZavFolderSizeWorkItem::Run()
{
    struct PublishAtEnd {
        TZavFolderSizeWorkItem& item;
        ~PublishAtEnd() { item.Publish(); }
    } publish{*this};
    if (m_rootPath.isEmpty())
        return;
    const QByteArray root = platform::encodeFileName(m_rootPath);
    struct stat st {};
    if (::lstat(root.constData(), &st) != 0)
        return;
    const bool isLink = S_ISLNK(st.st_mode);
    if (isLink && ::stat(root.constData(), &st) != 0) {
        // A link whose target is gone is found, as a file of no size.
        ++m_fileCount;
        return;
    }
    if (S_ISDIR(st.st_mode) || IsDriveRoot(m_rootPath)) {
        ++m_folderCount;
        if (m_recursive)
            Walk(*this).Run(root, isLink);
        return;
    }
    if (S_ISREG(st.st_mode))
        m_size += st.st_size;
    ++m_fileCount;
}

}  // namespace work
