#pragma once

// What other programs ask the workspace window to show: the command line of
// a second start, and the desktop's file-manager interface ("Show in
// folder" of browsers, mail programs, download lists).

#include <QList>
#include <QObject>
#include <QStringList>

namespace app::entry {

struct LocationRequest {
    enum class Kind {
        Open,                // records, folders and files: a folder is shown itself, a file selected in its folder
        ShowFolders,         // the folders themselves
        ShowItems,           // each item selected in the folder that holds it
        ShowItemProperties,  // the Properties window of the items
    };
    Kind kind = Kind::Open;
    // Absolute local paths, as handed over (not checked: that may wait on a
    // slow volume, and is the window's business).
    QStringList paths;
    // What was handed over but names no local path, said as the user is to
    // read it.
    QStringList problems;
    // Put the keyboard focus into the "Open record" field.
    bool openRecordField = false;
};

// The local path of a file URI; empty, with *problem set, for any other
// URI (another scheme, another computer's file).
QString pathOfUri(const QString& uri, QString* problem);

LocationRequest requestOfUris(LocationRequest::Kind kind, const QStringList& uris);
// Paths of a second start: absolute ones only, the caller resolved them.
LocationRequest requestOfPaths(const QStringList& paths, bool openRecordField);

// Requests kept until the window takes them: they may arrive before the
// window exists, or while it is still starting. User-interface thread.
class LocationInbox : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void put(LocationRequest request);
    QList<LocationRequest> take() { return std::exchange(m_requests, {}); }
    bool isEmpty() const { return m_requests.isEmpty(); }

signals:
    // Emitted on each put; connect queued, so no window work runs inside
    // the hand-over.
    void arrived();

private:
    QList<LocationRequest> m_requests;
};

}  // namespace app::entry
