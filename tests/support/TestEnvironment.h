#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// Every test process runs with its own HOME and XDG directories (set up by
// the shared test main before Qt starts), so nothing touches the real home.
namespace testenv {

// The temporary HOME of this test process.
QString home();

// A fresh directory for one test, removed with the object.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    QString path() const { return m_dir.path(); }
    // Path of a relative name inside the tree.
    QString operator()(const QString& relative) const;
    // Creates a file (and its parent folders) with the given bytes; a valid
    // mtime is applied afterwards.
    QString createFile(const QString& relative, const QByteArray& data = {},
                       const QDateTime& mtime = {}) const;
    QString createDir(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

// Removes a tree whatever its names hold (bytes that are not UTF-8, which
// Qt's own recursive removal cannot name) and whatever its permissions.
void removeTree(const QString& path);

// Directory holding the built programs (build/bin).
QString binDir();

}  // namespace testenv
