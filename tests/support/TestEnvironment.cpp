#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testenv {

QString home() { return qEnvironmentVariable("HOME"); }

QString binDir()
{
    // The test executables are built into the same bin directory as the
    // programs, which covers runs where the variable did not reach the test.
    const QString dir = qEnvironmentVariable("VANTREL_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

TempTree::TempTree() : m_dir(QDir(home()).filePath("tree-XXXXXX")) {}

QString TempTree::operator()(const QString& relative) const { return m_dir.filePath(relative); }

QString TempTree::createDir(const QString& relative) const
{
    const QString full = m_dir.filePath(relative);
    QDir().mkpath(full);
    return full;
}

QString TempTree::createFile(const QString& relative, const QByteArray& data,
                             const QDateTime& mtime) const
{
    const QString full = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
        if (mtime.isValid())
            file.setFileTime(mtime, QFileDevice::FileModificationTime);
        file.close();
    }
    return full;
}

}  // namespace testenv
