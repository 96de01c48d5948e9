#pragma once

#include "platform/fileops/FileOperationEngine.h"
#include "NormalUser.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <ftw.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <functional>

namespace fotest {

// Scripted answers; every question is recorded.
class ScriptedQuestions : public platform::FileOperationQuestions {
public:
    bool confirmAnswer = true;
    std::deque<platform::ConflictAnswer> conflictAnswers;
    platform::ConflictAnswer defaultConflict = platform::ConflictAnswer::Skip;
    // Answers from this question on (0-based) are "for all"; -1: none.
    int forAllFrom = -1;
    platform::ErrorAnswer errorAnswer = platform::ErrorAnswer::Skip;
    // The names given after Rename answers, in order.
    std::deque<QString> renamedNames;
    std::function<void(const platform::FileOperationProgress&)> onProgress;

    QList<platform::ConfirmQuestion> confirms;
    QList<platform::ConflictQuestion> conflicts;
    QList<platform::ErrorQuestion> errors;
    platform::FileOperationProgress last;

    bool confirm(const platform::ConfirmQuestion& q) override
    {
        confirms.append(q);
        return confirmAnswer;
    }
    platform::ConflictAnswer askConflict(const platform::ConflictQuestion& q, bool* forAll) override
    {
        conflicts.append(q);
        *forAll = forAllFrom >= 0 && conflicts.size() > forAllFrom;
        if (conflictAnswers.empty())
            return defaultConflict;
        const auto a = conflictAnswers.front();
        conflictAnswers.pop_front();
        return a;
    }
    QString renamedName(const platform::ConflictQuestion&) override
    {
        if (renamedNames.empty())
            return {};
        const QString name = renamedNames.front();
        renamedNames.pop_front();
        return name;
    }
    platform::ErrorAnswer askError(const platform::ErrorQuestion& q, bool*) override
    {
        errors.append(q);
        return errorAnswer;
    }
    void progress(const platform::FileOperationProgress& p) override
    {
        last = p;
        if (onProgress)
            onProgress(p);
    }
};

// Every entry below `root`, relative, sorted; hidden ones included (so a
// stray temporary file shows up), folders with a trailing '/'.
inline QStringList treeOf(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString rel = QDir(root).relativeFilePath(info.filePath());
        if (info.isDir() && !info.isSymLink())
            rel += QLatin1Char('/');
        out << rel;
    }
    out.sort();
    return out;
}

// Raw byte paths: QFile would not keep a name that is no UTF-8.
inline bool writeRaw(const QByteArray& path, const QByteArray& data)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, data.constData(), std::size_t(data.size())) == data.size();
    return ::close(fd) == 0 && ok;
}

inline QByteArray readRaw(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    QByteArray out;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    ::close(fd);
    return out;
}

inline bool existsRaw(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// One operation through the engine, its questions answered by `q`.
inline platform::FileOperationResult runOp(platform::FileOperationQuestions& q, platform::FileOperationKind kind,
                                           const QStringList& sources, const QString& dest,
                                           platform::FileOperationFlags flags = {})
{
    platform::FileOperationEngine engine(q);
    return engine.run({kind, sources, dest, flags});
}

using testenv::AsNormalUser;
using testenv::giveToNormalUser;
using testenv::kNormalUser;
using testenv::runningAsRoot;
using testenv::UserTree;

// Runs a program and waits for it: its exit code (-1 when it could not
// run), its error output in `errorOutput`. Plain fork and exec: ThreadSanitizer
// follows a fork, but not the vfork-like start of QProcess, after which it
// reports races in the engine's helper threads that are not there.
inline int runProgram(const QStringList& command, QByteArray* errorOutput = nullptr)
{
    QList<QByteArray> encoded;
    for (const QString& word : command)
        encoded << QFile::encodeName(word);
    std::vector<char*> argv;
    for (QByteArray& word : encoded)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errors[1], 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(errors[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(errors[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    if (errorOutput)
        *errorOutput = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a command as the normal user (setpriv as root): the oracle for what
// a user's own tools do with the same tree. Its exit code.
inline int runAsNormalUser(const QString& program, const QStringList& arguments, QByteArray* errorOutput = nullptr)
{
    QStringList command;
    if (runningAsRoot()) {
        const QString user = QString::number(kNormalUser);
        command << "setpriv" << "--reuid=" + user << "--regid=" + user << "--clear-groups";
    }
    return runProgram(command << program << arguments, errorOutput);
}

// A bind mount of `from` at `at` (an existing folder) while it lives: the
// same folder under a second path. Needs root (or CAP_SYS_ADMIN); error()
// says why it could not be made.
class BindMount {
public:
    BindMount(const QString& from, const QString& at) : m_at(QFile::encodeName(at))
    {
        if (::mount(QFile::encodeName(from).constData(), m_at.constData(), nullptr, MS_BIND, nullptr) != 0)
            m_error = errno;
    }
    ~BindMount()
    {
        if (!m_error)
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    int error() const { return m_error; }

private:
    QByteArray m_at;
    int m_error = 0;
};

}  // namespace fotest
