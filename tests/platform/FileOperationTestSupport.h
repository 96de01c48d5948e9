#pragma once

#include "platform/fileops/FileOperationEngine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

}  // namespace fotest
