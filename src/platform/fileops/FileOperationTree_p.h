#pragma once

#include "platform/fileops/FileOperationEngineIo_p.h"
#include "platform/posix/PosixPath.h"

#include <QByteArray>

#include <cerrno>
#include <sys/stat.h>
#include <vector>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// What the steps of one file operation share about the objects they work
// on: the tree a source was read into, folders as bases of the *at calls,
// and how a step ended. Owned by the operation's thread.
namespace platform::fileops {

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
        m_fd = openFolder(m_path);
        return m_fd ? 0 : errno;
    }
    void release() { m_fd = posix::Fd(); }

private:
    QByteArray m_path;
    posix::Fd m_fd;
};

// How a step ended. Skipped and Failed go on with the next object;
// Cancelled stops the operation.
enum class Status { Ok, Skipped, Failed, Cancelled };

// Folders are worked on through descriptors, two per level of a tree; below
// this depth the ones of the levels above are let go and opened again by
// path when needed, so a tree of any depth stays within the process's
// descriptor limit.
constexpr int kHeldDepth = 16;

}  // namespace platform::fileops
