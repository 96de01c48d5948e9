#pragma once
// Acting as a normal user in tests: root ignores file modes, so permission
// faults are tested as uid 65534.

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ftw.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testenv {

constexpr uid_t kNormalUser = 65534;

inline bool runningAsRoot() { return ::geteuid() == 0; }

// Acts as the normal user on the calling thread while it lives: only this
// thread's file-system identity changes (setfsuid, setfsgid; the kernel
// drops the file capabilities with it), and threads it starts meanwhile
// inherit it, so the engine's helper threads act as that user too. Without
// root the test already runs as a normal user and nothing changes.
class AsNormalUser {
public:
    AsNormalUser()
    {
        if (!runningAsRoot())
            return;
        ::setfsgid(kNormalUser);
        ::setfsuid(kNormalUser);
        m_active = true;
    }
    ~AsNormalUser()
    {
        if (!m_active)
            return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    AsNormalUser(const AsNormalUser&) = delete;
    AsNormalUser& operator=(const AsNormalUser&) = delete;
    // The identity really changed (the call answers the current one).
    static bool inEffect() { return !runningAsRoot() || uid_t(::setfsuid(uid_t(-1))) == kNormalUser; }

private:
    bool m_active = false;
};

// Gives a tree to the normal user (as root; else it is the user's already).
inline void giveToNormalUser(const QString& path)
{
    if (!runningAsRoot())
        return;
    ::nftw(QFile::encodeName(path).constData(),
           [](const char* name, const struct stat*, int, struct FTW*) {
               ::lchown(name, kNormalUser, kNormalUser);
               return 0;
           },
           32, FTW_PHYS);
}

// A fresh folder the normal user owns and can reach: below /tmp, or below
// `parent` (a folder open to all, such as /dev/shm). Removed whatever its
// modes (testenv::removeTree).
class UserTree {
public:
    explicit UserTree(const QString& parent = QDir::tempPath())
        : m_dir(parent + "/vantrel-user-XXXXXX")
    {
        m_dir.setAutoRemove(false);
        giveToNormalUser(m_dir.path());
    }
    ~UserTree() { testenv::removeTree(m_dir.path()); }
    UserTree(const UserTree&) = delete;
    UserTree& operator=(const UserTree&) = delete;
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString operator()(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

// Acts as the normal user on the calling thread while it lives, for checks
// that ask with the real user (access(2), as QFileInfo's permission facts
// do), which a file-system identity alone does not change. Raw system calls:
// the C library would change every thread of the process. The saved user
// stays root, so the thread can take its identity back.
class ThreadAsNormalUser {
public:
    ThreadAsNormalUser()
    {
        if (!runningAsRoot())
            return;
        m_active = ::syscall(SYS_setresgid, kNormalUser, kNormalUser, 0) == 0
                   && ::syscall(SYS_setresuid, kNormalUser, kNormalUser, 0) == 0;
    }
    ~ThreadAsNormalUser()
    {
        if (!m_active)
            return;
        ::syscall(SYS_setresuid, 0, 0, 0);
        ::syscall(SYS_setresgid, 0, 0, 0);
    }
    ThreadAsNormalUser(const ThreadAsNormalUser&) = delete;
    ThreadAsNormalUser& operator=(const ThreadAsNormalUser&) = delete;
    bool inEffect() const { return m_active || !runningAsRoot(); }

private:
    bool m_active = false;
};

}  // namespace testenv
