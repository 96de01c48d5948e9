#pragma once

#include "app/records/RecordMatch.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform {
class ClosableRelay;
}
namespace shell {
class FolderLister;
}

// The record folders under the workspace root (its folders, hidden ones
// left out), for finding a record by typing. The root is read through the
// folder lister, which reads a slow volume in the background, and followed
// through the change service: a record folder made or removed by another
// program, or by another machine on a network share (whose folders the
// service polls), comes or goes. Names are prepared for matching once, when
// they arrive.
//
// The last change of a record (its folder's modification time) is read only
// for the records asked for (those shown), on a thread of their volume;
// reading the root stats nothing.
//
// Threads: the window's thread; signals come through its event loop.
namespace app {

class RecordIndex : public QObject {
    Q_OBJECT
public:
    explicit RecordIndex(QObject* parent = nullptr);
    ~RecordIndex() override;

    // Reads `root` (absolute) and follows it from now on; empty forgets.
    void setRoot(const QString& root);
    const QString& root() const { return m_root; }
    // Whether the root has been read to the end once.
    bool listed() const { return m_listed; }
    int error() const { return m_error; }

    const std::vector<RecordName>& names() const { return m_names; }
    bool contains(const QString& name) const { return m_known.contains(name); }
    // The folder names of the best matches, best first.
    QStringList match(QStringView query, int limit) const;

    // Reads the last change of the named records in the background;
    // lastChangesRead follows. A name already being read is not asked again.
    void readLastChanges(const QStringList& names);
    // The last change read, invalid when it has not been read (yet) or the
    // folder could not be looked at.
    QDateTime lastChange(const QString& name) const { return m_lastChange.value(name); }

signals:
    // The names changed (read, or a record came or went).
    void changed();
    void lastChangesRead();

private:
    void list(bool fresh);
    void heard(std::uint32_t event, const QString& path1, const QString& path2);
    void add(const QString& name);
    void remove(const QString& name);
    QString childName(const QString& path) const;
    void changesRead(const QHash<QString, QDateTime>& times);

    QString m_root;
    std::unique_ptr<shell::FolderLister> m_lister;
    unsigned m_watch = 0;
    std::vector<RecordName> m_names;
    QSet<QString> m_known;
    std::vector<RecordName> m_reading;  // the listing under way
    bool m_listed = false;
    bool m_listing = false;
    bool m_changedWhileListing = false;
    int m_error = 0;
    QHash<QString, QDateTime> m_lastChange;
    QSet<QString> m_pendingTimes;
    std::shared_ptr<platform::ClosableRelay> m_relay;
};

}  // namespace app
