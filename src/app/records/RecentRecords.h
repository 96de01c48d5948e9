#pragma once

#include <QString>
#include <QStringList>

// The records opened last, newest first, kept for the next start in
// $XDG_STATE_HOME/vantrelfd/recent-records (~/.local/state when unset):
// a first line naming the format, then one absolute folder path a line,
// percent-encoded so that any name (not UTF-8, a line break in it) comes
// back as it was. The file is replaced whole (written beside it, then
// renamed). A damaged file is ignored with one line on stderr, and the
// list starts empty.
// Threads: one; the file is small and lies in the home folder.
namespace app {

class RecentRecords {
public:
    static constexpr int kKept = 10;

    // $XDG_STATE_HOME/vantrelfd/recent-records.
    static QString defaultFile();

    explicit RecentRecords(QString file = defaultFile());

    // Reads the file; a missing file is an empty list.
    void load();
    const QStringList& paths() const { return m_paths; }
    // Puts `folder` first (once) and saves; false when the file could not
    // be written (the list in memory has it all the same).
    bool note(const QString& folder);

private:
    bool save() const;

    QString m_file;
    QStringList m_paths;
};

}  // namespace app
