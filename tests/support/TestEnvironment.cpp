#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace testenv {

QString home() { return qEnvironmentVariable("HOME"); }

QString binDir()
{
    // The test executables are built into the same bin directory as the
    // programs, which covers runs where the variable did not reach the test.
    const QString dir = qEnvironmentVariable("VANTREL_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

void removeTree(const QString& path)
{
    namespace fs = std::filesystem;
    const fs::path root(QFile::encodeName(path).toStdString());
    std::error_code ec;
    // Folders a test made unreadable or unwritable must be opened up first,
    // or their contents stay behind for a user without root rights.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        ec.clear();
    }
    fs::remove_all(root, ec);
}

TempTree::TempTree() : m_dir(QDir(home()).filePath("tree-XXXXXX")) { m_dir.setAutoRemove(false); }

TempTree::~TempTree() { removeTree(m_dir.path()); }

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
        // The data must be written first: a later flush would set the time anew.
        file.flush();
        if (mtime.isValid())
            file.setFileTime(mtime, QFileDevice::FileModificationTime);
        file.close();
    }
    return full;
}

}  // namespace testenv
