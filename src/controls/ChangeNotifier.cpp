/*
 * Connects TZavShellChangeNotifier to the platform ChangeService. Each path in its directory list,
 * and an optional watched ID list, gets a registration number from registerWatch. Each report the
 * service delivers is posted as a WM_SHELL_CHANGE event to the notifier's private Window object,
 * which hands it to HandleShellChange on the event loop. That handler filters by the event mask,
 * drops a repeat within kDuplicateWindowMs, and calls OnChange with paths and OnIdListChange with
 * the lists. Registration numbers are kept as the list entries' objects, where zero means
 * unregistered, and m_registered records whether the list is currently registered.
 */
#include "controls/ChangeNotifier.h"

#include "framework/ErrorBox.h"
#include "framework/MessageEvents.h"
#include "platform/changes/ChangeService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

namespace controls {

using namespace shell;

namespace {

namespace shcne = platform::shcne;

// Position e holds the shell code of event e, with neUnknown mapping to ALLEVENTS.
constexpr std::uint32_t kShellCodes[] = {
    shcne::ASSOCCHANGED,  shcne::ATTRIBUTES,   shcne::UPDATEITEM,    shcne::CREATE,       shcne::DELETE,
    shcne::RENAMEITEM,    shcne::DRIVEADD,     shcne::DRIVEREMOVED,  shcne::DRIVEADDGUI,  shcne::FREESPACE,
    shcne::MEDIAINSERTED, shcne::MEDIAREMOVED, shcne::MKDIR,         shcne::RMDIR,        shcne::RENAMEFOLDER,
    shcne::UPDATEDIR,     shcne::NETSHARE,     shcne::NETUNSHARE,    shcne::SERVERDISCONNECT, shcne::UPDATEIMAGE,
    shcne::ALLEVENTS,
};
// Keeps one entry per event, so indexing with any value up to neUnknown stays inside the table.
static_assert(std::size(kShellCodes) == neUnknown + 1);

// A change report as message 2011: wParam points to the two identifier
// lists (either may be none), lParam is the shell's event code. The event
// owns the report, so the lists live exactly as long as the message.
class ShellChangeMessage : public framework::MessageEvent {
public:
    // The payload owns the report, which keeps item1 and item2 alive, so the raw pointers in lists
    // stay valid while any message shares it.
    struct Payload {
        platform::ChangeReportPtr report;
        PCItemIDList lists[2] = {nullptr, nullptr};
    };

    // wParam is the address of the lists array inside the payload, and m_payload keeps that array
    // alive.
    ShellChangeMessage(std::shared_ptr<Payload> payload)
        : MessageEvent(framework::WM_SHELL_CHANGE, quintptr(payload->lists), qintptr(payload->report->event)),
          m_payload(std::move(payload))
    {
    }
    const platform::ChangeReport& report() const { return *m_payload->report; }

private:
    std::shared_ptr<Payload> m_payload;
};

quint64 steadyMilliseconds()
{
    // Started on first use; only differences between readings are compared.
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return quint64(clock.elapsed());
}

}  // namespace

std::uint32_t ShellCodeOfEvent(TNotificationEvent event)
{
    // Values past neUnknown map to ALLEVENTS instead of reading outside the table.
    return event <= neUnknown ? kShellCodes[event] : shcne::ALLEVENTS;
}

TNotificationEvent EventOfShellCode(std::uint32_t code)
{
    // Stops before neUnknown, so any code with no match, ALLEVENTS included, gives neUnknown.
    for (int e = 0; e < neUnknown; ++e)
        if (kShellCodes[e] == code)
            return TNotificationEvent(e);
    return neUnknown;
}

std::uint32_t ShellCodesOfEvents(TNotificationEvents events)
{
    std::uint32_t codes = 0;
    // Includes neUnknown, so that bit adds ALLEVENTS. For example, {neFileCreate, neFileDelete}
    // gives CREATE | DELETE.
    for (int e = 0; e <= neUnknown; ++e)
        if (events & NotificationEventBit(TNotificationEvent(e)))
            codes |= kShellCodes[e];
    return codes;
}

// ---- the directory list ----------------------------------------------------

TZavShellChangeNotifierList::TZavShellChangeNotifierList(TZavShellChangeNotifier* notifier) : m_notifier(notifier)
{
    // RegisterPath skips the new path while the notifier is disabled or the entry already holds a
    // number.
    OnPathAdded = [this](const QString&, int index) { m_notifier->RegisterPath(index); };
    // The path's registration is dropped and its slot zeroed before the path leaves the list.
    OnPathRemoving = [this](const QString&, int index) {
        m_notifier->Deregister(unsigned(Objects(index)));
        PutObject(index, 0);
    };
}

bool TZavShellChangeNotifierList::AcceptPath(const QString& path) const
{
    // The empty entry is the Computer placeholder: the notifier never hands
    // this list out as a zero-separated block, where it would end the block.
    return path.isEmpty() || TZavPathList::AcceptPath(path);
}

void TZavShellChangeNotifierList::Clear()
{
    // While registered, clearing goes through RestartWatching: it deregisters, clears the base
    // list and starts again, which can bring back the Computer placeholder.
    if (m_registered)
        m_notifier->RestartWatching();
    else
        TZavPathList::Clear();
}

// ---- the notification window -------------------------------------------------

class TZavShellChangeNotifier::Window : public QObject {
public:
    explicit Window(TZavShellChangeNotifier* notifier) : m_notifier(notifier) {}
    bool event(QEvent* event) override
    {
        // Only WM_SHELL_CHANGE is handled here; other events keep QObject's handling.
        if (int(event->type()) != framework::WM_SHELL_CHANGE)
            return QObject::event(event);
        // The handler runs inside framework::guarded, and the event counts as handled either way.
        framework::guarded([&] { m_notifier->HandleShellChange(event); });
        return true;
    }

private:
    TZavShellChangeNotifier* m_notifier;
};

// ---- the notifier --------------------------------------------------------------

TZavShellChangeNotifier::TZavShellChangeNotifier(QObject* owner)
    : TZavBaseComponent(owner), TickCount(steadyMilliseconds), m_directories(this), m_window(new Window(this))
{
}

TZavShellChangeNotifier::~TZavShellChangeNotifier()
{
    // Deregisters every watch before the window is deleted.
    SetEnabled(false);
    delete m_window;  // drops the reports still queued for it
    IDListFree(m_lastFirst);
    IDListFree(m_watchedFolder);
}

QObject* TZavShellChangeNotifier::NotificationWindow() const
{
    return m_window;
}

void TZavShellChangeNotifier::SetEnabled(bool enabled)
{
    // Setting the value it already has does nothing, so watching never starts or stops twice.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        StartWatching();
    else
        StopWatching();
}

void TZavShellChangeNotifier::SetRecursive(bool recursive)
{
    if (recursive == m_recursive)
        return;
    m_recursive = recursive;
    // The recursive flag is passed at registration, so registered paths are registered again to
    // pick up the new flag.
    if (m_directories.Registered()) {
        DeregisterAll();
        RegisterAll();
    }
}

void TZavShellChangeNotifier::SetEventFilter(TNotificationEvents filter)
{
    if (filter == m_eventFilter)
        return;
    // The filter becomes shell codes only at registration, so watches are stopped and started
    // again; StartWatching does nothing while disabled.
    StopWatching();
    m_eventFilter = filter;
    StartWatching();
}

void TZavShellChangeNotifier::WatchFolder(PCItemIDList folder)
{
    // The old folder watch and any Computer placeholder go first; a null folder just ends the
    // folder watch.
    Deregister(m_watchedRegistration);
    m_watchedRegistration = 0;
    const int placeholder = m_directories.IndexOf(QString());
    if (placeholder >= 0)
        m_directories.Delete(placeholder);
    IDListFree(m_watchedFolder);
    m_watchedFolder = IDListClone(folder);
    if (m_watchedFolder)
        StartWatching();
}

void TZavShellChangeNotifier::Loaded()
{
    StartWatching();
}

unsigned TZavShellChangeNotifier::RegisterShellNotify(PCItemIDList list, bool recursive)
{
    // A null list gives 0, which Deregister ignores.
    if (!list)
        return 0;
    // Objects without a file-system path (Desktop, Computer) are watched as
    // the Computer: volumes, and every announcement of the program.
    const QString path = PathFromIDList(list);
    // The callback holds only a guarded pointer, so once the window is deleted, reports are
    // dropped instead of posted.
    QPointer<Window> window = m_window;
    return platform::ChangeService::instance().registerWatch(
        m_window, path, recursive, ShellCodesOfEvents(m_eventFilter),
        [window](const platform::ChangeReportPtr& report) {
            if (!window)
                return;
            // Each report gets its own payload, shared by the posted message.
            auto payload = std::make_shared<ShellChangeMessage::Payload>();
            payload->report = report;
            payload->lists[0] = report->item1.get();
            payload->lists[1] = report->item2.get();
            QCoreApplication::postEvent(window, new ShellChangeMessage(std::move(payload)));
        });
}

void TZavShellChangeNotifier::Deregister(unsigned number)
{
    if (number)
        platform::ChangeService::instance().deregister(number);
}

void TZavShellChangeNotifier::RegisterPath(int index)
{
    if (!m_enabled || m_directories.Objects(index) != 0)
        return;  // registered when watching starts, or already
    PItemIDList list = IDListFromPath(m_directories.Strings(index));
    const unsigned number = RegisterShellNotify(list, m_recursive);
    IDListFree(list);
    // A 0 from a failed registration leaves the entry for RegisterAll to try again, since
    // RegisterAll registers only entries holding 0.
    m_directories.PutObject(index, number);
    m_directories.m_registered = true;
    // Once a real path is registered, the Computer placeholder at index 0 is removed.
    if (m_directories.Count() > 1 && m_directories.Strings(0).isEmpty())
        m_directories.Delete(0);
}

void TZavShellChangeNotifier::StartWatching()
{
    if (!m_enabled)
        return;
    // With no paths, no ID-list handler and no watched folder, the notifier falls back to an empty
    // placeholder entry that stands for the whole Computer, watched recursively.
    if (m_directories.Count() > 0 || OnIdListChange || m_watchedFolder) {
        RegisterAll();
    } else {
        m_recursive = true;
        m_directories.Add(QString());  // the placeholder: the whole Computer
    }
    if (m_watchedFolder && !m_watchedRegistration)
        m_watchedRegistration = RegisterShellNotify(m_watchedFolder, m_recursive);
}

void TZavShellChangeNotifier::StopWatching()
{
    Deregister(m_watchedRegistration);
    m_watchedRegistration = 0;
    DeregisterAll();
}

void TZavShellChangeNotifier::RestartWatching()
{
    StopWatching();
    // The base Clear is called directly, because the list's own Clear would come back here while
    // registered.
    m_directories.TZavPathList::Clear();
    StartWatching();
}

void TZavShellChangeNotifier::RegisterAll()
{
    for (int i = 0; i < m_directories.Count(); ++i)
        if (m_directories.Objects(i) == 0)
            RegisterPath(i);
    m_directories.m_registered = true;
}

void TZavShellChangeNotifier::DeregisterAll()
{
    // m_registered is cleared before the loop, so a second call returns at once.
    if (!m_directories.m_registered)
        return;
    m_directories.m_registered = false;
    for (int i = 0; i < m_directories.Count(); ++i) {
        Deregister(unsigned(m_directories.Objects(i)));
        m_directories.PutObject(i, 0);
    }
}

void TZavShellChangeNotifier::HandleShellChange(const QEvent* event)
{
    const auto* message = framework::MessageEvent::as(event, framework::WM_SHELL_CHANGE);
    if (!message || !m_enabled)
        return;
    // The INTERRUPT bit is masked off, so a report with it maps to the same event as one without.
    const std::uint32_t code = std::uint32_t(message->lParam()) & ~platform::shcne::INTERRUPT;
    const TNotificationEvent kind = EventOfShellCode(code);
    if (!(m_eventFilter & NotificationEventBit(kind)))
        return;
    const auto* lists = reinterpret_cast<const PCItemIDList*>(message->wParam());
    PCItemIDList first = lists ? lists[0] : nullptr;
    PCItemIDList second = lists ? lists[1] : nullptr;

    const quint64 now = TickCount();
    // A repeat is dropped when it has the same code and an equal, non-empty first list within
    // kDuplicateWindowMs of the last one. For example, two UPDATEITEM reports for one file 10 ms
    // apart give one call when the window is longer than 10 ms.
    if (code == m_lastCode && first && m_lastFirst && IDListCount(first) > 0 && IDListEqual(first, m_lastFirst)
        && now - m_lastTick < kDuplicateWindowMs)
        return;

    if (OnChange) {
        QString path1, path2;
        const auto* report = dynamic_cast<const ShellChangeMessage*>(message);
        // For image-list changes, path1 is the report's value as a decimal number; association
        // changes carry no paths.
        if (kind == neImageListChange) {
            path1 = QString::number(report ? report->report().value : 0);
        } else if (kind != neAssociationChange) {
            path1 = PathFromIDList(first);
            path2 = PathFromIDList(second);
            // An object that cannot be named by a list still has its path.
            if (path1.isEmpty() && report)
                path1 = report->report().path1;
            if (path2.isEmpty() && report)
                path2 = report->report().path2;
        }
        OnChange(this, kind, path1, path2);
    }
    if (OnIdListChange)
        OnIdListChange(this, kind, first, second);

    // The code, a copy of the first list and the time are kept for the duplicate check; only
    // reports that pass the filter and that check update them.
    m_lastCode = code;
    IDListFree(m_lastFirst);
    m_lastFirst = IDListClone(first);
    m_lastTick = now;
}

}  // namespace controls
