#pragma once

// Whether a thread of this process is parked, for tests that assert that a
// held thread (a paused job, a caller waiting for an answer) does nothing
// more: a parked thread can send no marker after itself, but the kernel
// tells whether it sleeps until another thread wakes it, and how often it
// went to sleep, so a test can tell a thread that stays asleep from one that
// only passed a busy lock.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTest>

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace testenv {

// The calling thread's id in the kernel, its name below /proc/self/task.
inline pid_t currentThreadId() { return pid_t(::syscall(SYS_gettid)); }

// The ids of this process's threads now.
inline QSet<pid_t> threadIds()
{
    QSet<pid_t> ids;
    const QStringList names = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        ids.insert(pid_t(name.toInt()));
    return ids;
}

// How often the thread went to sleep of its own accord; -1 once it ended.
inline qint64 threadSleeps(pid_t tid)
{
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return -1;
}

// The thread sleeps until it is woken: on a futex (a condition variable, a
// future, a lock) where the kernel names the function it sleeps in, in any
// interruptible sleep where it does not. A thread that ended is not asleep.
inline bool threadAsleep(pid_t tid)
{
    const QString dir = QStringLiteral("/proc/self/task/%1/").arg(tid);
    QFile stat(dir + QStringLiteral("stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');  // the thread's name may hold anything
    if (name < 0 || name + 2 >= line.size() || line[name + 2] != 'S')
        return false;
    QFile wchan(dir + QStringLiteral("wchan"));
    if (!wchan.open(QIODevice::ReadOnly))
        return true;
    const QByteArray where = wchan.readAll().trimmed();
    return where.isEmpty() || where == "0" || where.startsWith("futex");
}

// Waits until the thread is parked: asleep at two looks a turn of this
// thread's event loop apart, without going to sleep anew between them. A
// thread that only waited for a lock wakes within that turn. With `after`
// (a count of threadSleeps) it must have gone to sleep since, so a thread
// woken from one wait is not taken as parked in it still. False when the
// thread ended or did not park within `timeoutMs`.
inline bool waitParked(pid_t tid, qint64 after = -1, int timeoutMs = 10000)
{
    qint64 seen = -1;
    return QTest::qWaitFor(
        [&] {
            const qint64 sleeps = threadSleeps(tid);
            const bool asleep = threadAsleep(tid);
            const bool parked = asleep && sleeps > after && sleeps == seen;
            seen = asleep ? sleeps : -1;
            return parked;
        },
        timeoutMs);
}

}  // namespace testenv
