#include "app/entry/WorkspaceBus.h"

#include "app/entry/WorkspaceBus_p.h"

#include "platform/base/CrossThreadRelay.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace app::entry {

namespace {

// RequestName's flag and answers (the D-Bus specification's values).
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;
constexpr uint kAlreadyOwner = 4;

enum class NameAnswer { Owner, Taken, NoAnswer };

// Whether the session bus is connected within `ms`. Qt connects on its own
// thread and makes the caller wait; a bus that accepts the connection and
// then never speaks would hold the start up for half a minute, so the wait
// happens on a thread of its own that is left behind when it takes too long.
bool connectWithin(int ms)
{
    struct State {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        bool connected = false;
    };
    auto state = std::make_shared<State>();
    std::thread([state] {
        const bool connected = QDBusConnection::sessionBus().isConnected();
        std::lock_guard<std::mutex> guard(state->lock);
        state->finished = true;
        state->connected = connected;
        state->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(state->lock);
    state->done.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state->finished; });
    return state->finished && state->connected;
}

NameAnswer requestName(const QDBusConnection& bus, const QString& name, int ms)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("RequestName"));
    call << name << kDoNotQueue;
    const QDBusMessage reply = bus.call(call, QDBus::Block, ms);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return NameAnswer::NoAnswer;
    const uint answer = reply.arguments().constFirst().toUInt();
    return answer == kPrimaryOwner || answer == kAlreadyOwner ? NameAnswer::Owner : NameAnswer::Taken;
}

bool handOff(const QDBusConnection& bus, const QStringList& paths, bool openRecordField, int ms)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kWorkspaceService), QLatin1String(kWorkspacePath),
                                                       QLatin1String(kWorkspaceInterface), QStringLiteral("Open"));
    call << paths << openRecordField;
    return bus.call(call, QDBus::Block, ms).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

void RequestCourier::deliver(LocationRequest request) const
{
    // The inbox pointer is guarded on its own thread: the copy read there.
    const RequestCourier courier = *this;
    m_relay->post([courier, request = std::move(request)] {
        if (courier.m_inbox)
            courier.m_inbox->put(request);
    });
}

void WorkspaceObject::Open(const QStringList& paths, bool openRecordField)
{
    m_courier->deliver(requestOfPaths(paths, openRecordField));
}

// The startup id would let a window manager hand the focus over; Qt takes
// one only from its own start-up environment, so the window is raised as
// any window asking for attention is.
void FileManagerObject::ShowFolders(const QStringList& uris, const QString&)
{
    m_courier->deliver(requestOfUris(LocationRequest::Kind::ShowFolders, uris));
}

void FileManagerObject::ShowItems(const QStringList& uris, const QString&)
{
    m_courier->deliver(requestOfUris(LocationRequest::Kind::ShowItems, uris));
}

void FileManagerObject::ShowItemProperties(const QStringList& uris, const QString&)
{
    m_courier->deliver(requestOfUris(LocationRequest::Kind::ShowItemProperties, uris));
}

struct WorkspaceBus::Objects {
    explicit Objects(LocationInbox* inbox) : courier(&relay, inbox), workspace(&courier), fileManager(&courier)
    {
        thread.setObjectName(QStringLiteral("WorkspaceBus"));
        workspace.moveToThread(&thread);
        fileManager.moveToThread(&thread);
        thread.start();
    }
    ~Objects()
    {
        // No call reaches the objects once the thread has ended.
        thread.quit();
        thread.wait();
    }
    platform::CrossThreadRelay relay;
    RequestCourier courier;
    QThread thread;
    WorkspaceObject workspace;
    FileManagerObject fileManager;
};

WorkspaceBus::WorkspaceBus(LocationInbox* inbox, BusTimeouts timeouts) : m_inbox(inbox), m_timeouts(timeouts) {}

WorkspaceBus::~WorkspaceBus()
{
    if (!m_objects)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QLatin1String(kWorkspacePath));
    bus.unregisterObject(QLatin1String(kFileManagerPath));
}

WorkspaceBus::Outcome WorkspaceBus::start(const QStringList& paths, bool openRecordField, QString* note)
{
    if (!connectWithin(m_timeouts.busMs)) {
        *note = QStringLiteral("No session bus answered: this window is on its own.");
        return Outcome::Alone;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // In place before the name is: a second start calls Open as soon as it
    // sees the name taken.
    m_objects = std::make_unique<Objects>(m_inbox);
    if (!bus.registerObject(QLatin1String(kWorkspacePath), &m_objects->workspace,
                            QDBusConnection::ExportScriptableSlots)) {
        *note = QStringLiteral("The workspace could not offer itself on the session bus: this window is on its own.");
        return Outcome::Alone;
    }
    // Twice: the owner may end between our asking and our handing over.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (requestName(bus, QLatin1String(kWorkspaceService), m_timeouts.busMs)) {
        case NameAnswer::NoAnswer:
            *note = QStringLiteral("The session bus did not answer: this window is on its own.");
            return Outcome::Alone;
        case NameAnswer::Owner:
            m_ownsFileManager = bus.registerObject(QLatin1String(kFileManagerPath), &m_objects->fileManager,
                                                   QDBusConnection::ExportScriptableSlots)
                                && requestName(bus, QLatin1String(kFileManagerService), m_timeouts.busMs)
                                       == NameAnswer::Owner;
            return Outcome::Owner;
        case NameAnswer::Taken:
            if (handOff(bus, paths, openRecordField, m_timeouts.handOffMs))
                return Outcome::HandedOff;
            break;
        }
    }
    *note = QStringLiteral("The running workspace did not answer: this window is on its own.");
    return Outcome::Alone;
}

}  // namespace app::entry
