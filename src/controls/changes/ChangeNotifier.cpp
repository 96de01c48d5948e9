/*
 * Bridges the platform's change service to notifier events. kShellCodes maps each
 * TNotificationEvent ordinal to a shell code, and the three free functions convert in both
 * directions. Each directory in TZavShellChangeNotifierList is registered with ChangeService, and
 * the registration number is stored as the entry's object; an optional watched folder has a
 * registration of its own, and an empty entry stands for the whole Computer while nothing else is
 * listed. Every report, from a service callback or from message 2011 received by the hidden
 * Window, goes through RaiseChange, which applies the enabled flag, the event filter and duplicate
 * suppression before calling OnChange and OnIdListChange.
 */
#include "controls/changes/ChangeNotifier.h"

#include "framework/ErrorBox.h"
#include "framework/MessageEvents.h"
#include "platform/changes/ChangeService.h"

#include <QElapsedTimer>
#include <QPointer>

namespace controls {

using namespace shell;

namespace {

namespace shcne = platform::shcne;

// Indexed by event ordinal: entry n is the code of the TNotificationEvent with value n, and the
// last entry, ALLEVENTS, belongs to neUnknown.
constexpr std::uint32_t kShellCodes[] = {
    shcne::ASSOCCHANGED,  shcne::ATTRIBUTES,   shcne::UPDATEITEM,    shcne::CREATE,       shcne::DELETE,
    shcne::RENAMEITEM,    shcne::DRIVEADD,     shcne::DRIVEREMOVED,  shcne::DRIVEADDGUI,  shcne::FREESPACE,
    shcne::MEDIAINSERTED, shcne::MEDIAREMOVED, shcne::MKDIR,         shcne::RMDIR,        shcne::RENAMEFOLDER,
    shcne::UPDATEDIR,     shcne::NETSHARE,     shcne::NETUNSHARE,    shcne::SERVERDISCONNECT, shcne::UPDATEIMAGE,
    shcne::ALLEVENTS,
};
// Keeps the table as long as the enum, so an event added to the enum must also be added here in
// the same position.
static_assert(std::size(kShellCodes) == neUnknown + 1);

quint64 steadyMilliseconds()
{
    // Started on the first call, so the values count from then; only differences between them are
    // used.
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
    // Any value past neUnknown also registers for every event.
    return event <= neUnknown ? kShellCodes[event] : shcne::ALLEVENTS;
}

TNotificationEvent EventOfShellCode(std::uint32_t code)
{
    // The loop stops before neUnknown, so ALLEVENTS and any code missing from the table both come
    // out as neUnknown.
    for (int e = 0; e < neUnknown; ++e)
        if (kShellCodes[e] == code)
            return TNotificationEvent(e);
    return neUnknown;
}

std::uint32_t ShellCodesOfEvents(TNotificationEvents events)
{
    std::uint32_t codes = 0;
    // Includes neUnknown, so a set holding that bit adds ALLEVENTS; e.g. neFileCreate |
    // neFileDelete gives CREATE | DELETE.
    for (int e = 0; e <= neUnknown; ++e)
        if (events & NotificationEventBit(TNotificationEvent(e)))
            codes |= kShellCodes[e];
    return codes;
}

// ---- the directory list ----------------------------------------------------

TZavShellChangeNotifierList::TZavShellChangeNotifierList(TZavShellChangeNotifier* notifier) : m_notifier(notifier)
{
    // A path added to the list is registered right away; RegisterPath does nothing while the
    // notifier is disabled or the entry already has a number.
    OnPathAdded = [this](const QString&, int index) { m_notifier->RegisterPath(index); };
    OnPathRemoving = [this](const QString&, int index) {
        // The removed entry's registration is released and its number zeroed before it leaves the
        // list.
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
    // While registered, clearing goes through RestartWatching, which stops, clears the base list
    // and starts again; otherwise only the base list is cleared.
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
        // Only message 2011 is handled here; every other event goes to QObject's own handling.
        if (int(event->type()) != framework::WM_SHELL_CHANGE)
            return QObject::event(event);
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
    // Disabling first releases every registration, while the window they were made against still
    // exists.
    SetEnabled(false);
    delete m_window;  // drops the reports still queued for it
    // Frees the copies made in RaiseChange and WatchFolder.
    IDListFree(m_lastFirst);
    IDListFree(m_watchedFolder);
}

QObject* TZavShellChangeNotifier::NotificationWindow() const
{
    return m_window;
}

void TZavShellChangeNotifier::SetEnabled(bool enabled)
{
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
    // Registrations carry the recursive flag, so the listed folders are registered again only when
    // they are registered now.
    if (m_directories.Registered()) {
        DeregisterAll();
        RegisterAll();
    }
}

void TZavShellChangeNotifier::SetEventFilter(TNotificationEvents filter)
{
    if (filter == m_eventFilter)
        return;
    // The filter's shell codes are fixed when a registration is made, so every registration is
    // dropped and made again; StartWatching does nothing while disabled.
    StopWatching();
    m_eventFilter = filter;
    StartWatching();
}

void TZavShellChangeNotifier::WatchFolder(PCItemIDList folder)
{
    Deregister(m_watchedRegistration);
    m_watchedRegistration = 0;
    // Any Computer placeholder is removed, since StartWatching takes the branch that registers the
    // list once a watched folder is set.
    const int placeholder = m_directories.IndexOf(QString());
    if (placeholder >= 0)
        m_directories.Delete(placeholder);
    IDListFree(m_watchedFolder);
    m_watchedFolder = IDListClone(folder);
    // A null folder leaves nothing watched beyond the Directories.
    if (m_watchedFolder)
        StartWatching();
}

void TZavShellChangeNotifier::Loaded()
{
    StartWatching();
}

unsigned TZavShellChangeNotifier::RegisterShellNotify(PCItemIDList list, bool recursive)
{
    // 0 means "not registered", both in the list's objects and in m_watchedRegistration.
    if (!list)
        return 0;
    // Objects without a file-system path (Desktop, Computer) are watched as
    // the Computer: volumes, and every announcement of the program.
    const QString path = PathFromIDList(list);
    // The service already brings the report to the window's thread: it is
    // raised right there, not posted a second time as message 2011.
    QPointer<Window> window = m_window;
    return platform::ChangeService::instance().registerWatch(
        m_window, path, recursive, ShellCodesOfEvents(m_eventFilter),
        [this, window](const platform::ChangeReportPtr& report) {
            // The QPointer turns null once the destructor deletes the window, so reports that
            // arrive after that are dropped.
            if (!window)
                return;
            framework::guarded([&] {
                RaiseChange(report->event, report->item1.get(), report->item2.get(), report->path1, report->path2,
                            report->value);
            });
        });
}

void TZavShellChangeNotifier::Deregister(unsigned number)
{
    if (number)
        platform::ChangeService::instance().deregister(number);
}

void TZavShellChangeNotifier::RegisterPath(int index)
{
    // A nonzero object means the path already has a registration; while disabled it waits for
    // StartWatching.
    if (!m_enabled || m_directories.Objects(index) != 0)
        return;  // registered when watching starts, or already
    PItemIDList list = IDListFromPath(m_directories.Strings(index));
    const unsigned number = RegisterShellNotify(list, m_recursive);
    IDListFree(list);
    // A failed registration stores 0, so RegisterAll tries that entry again on its next pass.
    m_directories.PutObject(index, number);
    m_directories.m_registered = true;
    DropPlaceholder();
}

void TZavShellChangeNotifier::DropPlaceholder()
{
    // The whole Computer stands in only while no real folder is listed.
    if (m_directories.Count() > 1 && m_directories.Strings(0).isEmpty())
        m_directories.Delete(0);
}

void TZavShellChangeNotifier::StartWatching()
{
    if (!m_enabled)
        return;
    // Registers the list when it has entries, when an OnIdListChange handler is set, or when a
    // folder is watched; otherwise the empty placeholder is added and recursion is forced on.
    if (m_directories.Count() > 0 || OnIdListChange || m_watchedFolder) {
        RegisterAll();
    } else {
        m_recursive = true;
        m_directories.Add(QString());  // the placeholder: the whole Computer
    }
    // The watched folder keeps its registration across calls; StopWatching is what releases it.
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
    // The base class's Clear is called by name; the list's own Clear would call back into
    // RestartWatching.
    m_directories.TZavPathList::Clear();
    StartWatching();
}

void TZavShellChangeNotifier::RegisterAll()
{
    // Folders added while disabled wait behind the placeholder: it goes
    // before the loop, for dropping it inside would shift the next folder
    // under the index and leave it unwatched.
    DropPlaceholder();
    for (int i = 0; i < m_directories.Count(); ++i)
        if (m_directories.Objects(i) == 0)
            RegisterPath(i);
    // Set even when the list is empty, so the next DeregisterAll does not return early.
    m_directories.m_registered = true;
}

void TZavShellChangeNotifier::DeregisterAll()
{
    // The flag makes a second call a no-op.
    if (!m_directories.m_registered)
        return;
    m_directories.m_registered = false;
    for (int i = 0; i < m_directories.Count(); ++i) {
        Deregister(unsigned(m_directories.Objects(i)));
        // Zeroed numbers let a later RegisterAll register every entry again.
        m_directories.PutObject(i, 0);
    }
}

void TZavShellChangeNotifier::HandleShellChange(const QEvent* event)
{
    const auto* message = framework::MessageEvent::as(event, framework::WM_SHELL_CHANGE);
    if (!message)
        return;
    // wParam carries the address of two identifier lists and lParam carries the event code; a null
    // wParam means neither object is named, and no paths come with the message.
    const auto* lists = reinterpret_cast<const PCItemIDList*>(message->wParam());
    RaiseChange(std::uint32_t(message->lParam()), lists ? lists[0] : nullptr, lists ? lists[1] : nullptr, {}, {}, 0);
}

void TZavShellChangeNotifier::RaiseChange(std::uint32_t event, PCItemIDList first, PCItemIDList second,
                                          const QString& path1, const QString& path2, qint64 image)
{
    if (!m_enabled)
        return;
    // The interrupt bit is removed before the table lookup, so interrupt and non-interrupt reports
    // map to the same event.
    const std::uint32_t code = event & ~platform::shcne::INTERRUPT;
    const TNotificationEvent kind = EventOfShellCode(code);
    if (!(m_eventFilter & NotificationEventBit(kind)))
        return;

    const quint64 now = TickCount();
    // A report with the same code for the same non-empty first item within kDuplicateWindowMs of
    // the last raised report is dropped. Dropped reports do not move m_lastTick: with raises at
    // 1000 ms, a repeat at 3000 ms is dropped (2000 < 2500) and one at 3600 ms is raised.
    if (code == m_lastCode && first && m_lastFirst && IDListCount(first) > 0 && IDListEqual(first, m_lastFirst)
        && now - m_lastTick < kDuplicateWindowMs)
        return;

    if (OnChange) {
        QString text1, text2;
        // An image-list change reports its image index as text; an association change reports no
        // paths at all.
        if (kind == neImageListChange) {
            text1 = QString::number(image);
        } else if (kind != neAssociationChange) {
            text1 = PathFromIDList(first);
            text2 = PathFromIDList(second);
            // An object that cannot be named by a list still has its path.
            if (text1.isEmpty())
                text1 = path1;
            if (text2.isEmpty())
                text2 = path2;
        }
        OnChange(this, kind, text1, text2);
    }
    if (OnIdListChange)
        OnIdListChange(this, kind, first, second);

    // Only raised reports are remembered; m_lastFirst is a copy, because `first` belongs to the
    // caller.
    m_lastCode = code;
    IDListFree(m_lastFirst);
    m_lastFirst = IDListClone(first);
    m_lastTick = now;
}

}  // namespace controls
