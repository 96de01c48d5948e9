#pragma once

// The objects the workspace offers on the session bus. They live on a
// thread of their own, so a call is answered however busy the window is;
// their slots only turn the call into a request and hand it to the
// window's thread, where it goes into the inbox.

#include "app/entry/LocationRequest.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace platform {
class CrossThreadRelay;
}

namespace app::entry {

// The hand-over to the window's thread, shared by the objects.
class RequestCourier {
public:
    // `relay` lives on the inbox's thread and outlives every call.
    RequestCourier(platform::CrossThreadRelay* relay, LocationInbox* inbox) : m_relay(relay), m_inbox(inbox) {}
    // Any thread.
    void deliver(LocationRequest request) const;

private:
    platform::CrossThreadRelay* m_relay;
    QPointer<LocationInbox> m_inbox;  // read on the inbox's thread only
};

class WorkspaceObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vantrelfd.Workspace")
public:
    explicit WorkspaceObject(const RequestCourier* courier) : m_courier(courier) {}

public Q_SLOTS:
    Q_SCRIPTABLE void Open(const QStringList& paths, bool openRecordField);

private:
    const RequestCourier* m_courier;
};

class FileManagerObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FileManagerObject(const RequestCourier* courier) : m_courier(courier) {}

public Q_SLOTS:
    Q_SCRIPTABLE void ShowFolders(const QStringList& uris, const QString& startupId);
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString& startupId);
    Q_SCRIPTABLE void ShowItemProperties(const QStringList& uris, const QString& startupId);

private:
    const RequestCourier* m_courier;
};

}  // namespace app::entry
