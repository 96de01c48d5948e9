#pragma once

#include "controls/hub/ShellLink.h"
#include "shell/IdList.h"
#include "shell/PathList.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace controls {

// TZavShellChangeNotifier: asks the platform's change service to report
// changes below folders and raises each report, as the service delivers it
// on the UI thread, as an event with the kind of change and the paths or
// identifier lists (docs/platform.md "Changes"). Message 2011 sent to the
// notification window is raised the same way.

enum TNotificationEvent : std::uint8_t {
    neAssociationChange,
    neAttributesChange,
    neFileChange,
    neFileCreate,
    neFileDelete,
    neFileRename,
    neDriveAdd,
    neDriveRemove,
    neShellDriveAdd,
    neDriveSpaceChange,
    neMediaInsert,
    neMediaRemove,
    neFolderCreate,
    neFolderDelete,
    neFolderRename,
    neFolderUpdate,
    neNetShare,
    neNetUnShare,
    neServerDisconnect,
    neImageListChange,
    neUnknown,
};

// A set of TNotificationEvent: bit n stands for the event of ordinal n.
using TNotificationEvents = std::uint32_t;
constexpr TNotificationEvents NotificationEventBit(TNotificationEvent e) { return TNotificationEvents(1) << e; }
// Every event except neUnknown.
inline constexpr TNotificationEvents neAllKnownEvents = 0xFFFFF;

// The shell code of an event (neUnknown: every event, for registering).
std::uint32_t ShellCodeOfEvent(TNotificationEvent event);
// The event of a shell code (without the interrupt bit); neUnknown for any
// code not in the table.
TNotificationEvent EventOfShellCode(std::uint32_t code);
// The union of the shell codes of a set.
std::uint32_t ShellCodesOfEvents(TNotificationEvents events);

class TZavShellChangeNotifier;

// The directories to watch, each registered on its own; an entry's object
// is its registration number (0 = not registered). The empty entry is the
// placeholder for the whole Computer.
class TZavShellChangeNotifierList : public shell::TZavPathList {
public:
    explicit TZavShellChangeNotifierList(TZavShellChangeNotifier* notifier);
    bool Registered() const { return m_registered; }
    // When registered: stop, clear and start again (what remains - the
    // watched folder or the placeholder - stays registered); else a plain clear.
    void Clear();

private:
    friend class TZavShellChangeNotifier;
    bool AcceptPath(const QString& path) const override;
    TZavShellChangeNotifier* m_notifier;
    bool m_registered = false;
};

class TZavShellChangeNotifier : public TZavBaseComponent {
    Q_OBJECT
public:
    using TZavShellNotifierEvent =
        std::function<void(TZavShellChangeNotifier* sender, TNotificationEvent event, const QString& path1,
                           const QString& path2)>;
    using TIdListChangeEvent =
        std::function<void(TZavShellChangeNotifier* sender, TNotificationEvent event, shell::PCItemIDList first,
                           shell::PCItemIDList second)>;

    // Two reports of the same kind for the same item within this time are one.
    static constexpr quint64 kDuplicateWindowMs = 2500;

    explicit TZavShellChangeNotifier(QObject* owner = nullptr);
    ~TZavShellChangeNotifier() override;

    // Whether registrations exist (false until enabled).
    bool Enabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override;
    TZavShellChangeNotifierList* Directories() { return &m_directories; }
    bool Recursive() const { return m_recursive; }
    void SetRecursive(bool recursive);
    TNotificationEvents EventFilter() const { return m_eventFilter; }
    void SetEventFilter(TNotificationEvents filter);
    // Watches one folder besides Directories (a copy is kept); none stops it.
    void WatchFolder(shell::PCItemIDList folder);
    shell::PCItemIDList WatchedFolder() const { return m_watchedFolder; }
    // End of loading: starts watching.
    void Loaded();

    TZavShellNotifierEvent OnChange;
    TIdListChangeEvent OnIdListChange;

    // The hidden window: the context of the registrations and the receiver
    // of message 2011.
    QObject* NotificationWindow() const;
    // The registration number of WatchedFolder (0 = none).
    unsigned WatchedFolderRegistration() const { return m_watchedRegistration; }
    // Milliseconds of a steady clock; replaceable so tests can pass time.
    std::function<quint64()> TickCount;

private:
    friend class TZavShellChangeNotifierList;
    class Window;

    unsigned RegisterShellNotify(shell::PCItemIDList list, bool recursive);
    void Deregister(unsigned number);
    void RegisterPath(int index);
    void StartWatching();
    void StopWatching();
    void RestartWatching();
    void RegisterAll();
    void DeregisterAll();
    void DropPlaceholder();
    // Message 2011 as other code may send it to NotificationWindow().
    void HandleShellChange(const QEvent* event);
    // Raises one report: the lists name the objects (either may be none);
    // `path1` and `path2` stand in where no list can name the object;
    // `image` is the index of an image-list change.
    void RaiseChange(std::uint32_t event, shell::PCItemIDList first, shell::PCItemIDList second, const QString& path1,
                     const QString& path2, qint64 image);

    bool m_enabled = false;
    bool m_recursive = true;
    TNotificationEvents m_eventFilter = neAllKnownEvents;
    TZavShellChangeNotifierList m_directories;
    shell::PItemIDList m_watchedFolder = nullptr;
    unsigned m_watchedRegistration = 0;
    Window* m_window;
    std::uint32_t m_lastCode = 0;
    shell::PItemIDList m_lastFirst = nullptr;
    quint64 m_lastTick = 0;
};

}  // namespace controls
