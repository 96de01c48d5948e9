#pragma once

// The objects the workspace offers on the session bus. Their slots only
// turn the call into a request for the inbox.

#include "app/entry/LocationRequest.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace app::entry {

class WorkspaceObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vantrelfd.Workspace")
public:
    explicit WorkspaceObject(LocationInbox* inbox) : m_inbox(inbox) {}

public Q_SLOTS:
    Q_SCRIPTABLE void Open(const QStringList& paths, bool openRecordField);

private:
    QPointer<LocationInbox> m_inbox;
};

class FileManagerObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FileManagerObject(LocationInbox* inbox) : m_inbox(inbox) {}

public Q_SLOTS:
    Q_SCRIPTABLE void ShowFolders(const QStringList& uris, const QString& startupId);
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString& startupId);
    Q_SCRIPTABLE void ShowItemProperties(const QStringList& uris, const QString& startupId);

private:
    void put(LocationRequest::Kind kind, const QStringList& uris);
    QPointer<LocationInbox> m_inbox;
};

}  // namespace app::entry
