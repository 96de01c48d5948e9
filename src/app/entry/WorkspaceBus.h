#pragma once

// The workspace on the session bus: one running instance per user session,
// and "Show in folder" for other programs (docs/platform.md, "One running
// workspace").
//
//   org.vantrelfd.Workspace  /org/vantrelfd/Workspace
//     Open(as paths, b openRecordField)          paths absolute
//   org.freedesktop.FileManager1  /org/freedesktop/FileManager1, when free
//     ShowFolders, ShowItems, ShowItemProperties (as uris, s startupId)
//
// Every call is answered at once, from a thread of the bus's own: it only
// hands a request to the inbox on the window's thread, and the window does
// the work afterwards from its event loop.

#include "app/entry/LocationRequest.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace app::entry {

inline constexpr const char* kWorkspaceService = "org.vantrelfd.Workspace";
inline constexpr const char* kWorkspacePath = "/org/vantrelfd/Workspace";
inline constexpr const char* kWorkspaceInterface = "org.vantrelfd.Workspace";
inline constexpr const char* kFileManagerService = "org.freedesktop.FileManager1";
inline constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
inline constexpr const char* kFileManagerInterface = "org.freedesktop.FileManager1";

struct BusTimeouts {
    // Connecting and asking the bus for a name: a session bus answers in
    // milliseconds, one that does not is treated as no bus at all.
    int busMs = 2000;
    // The running workspace answering Open.
    int handOffMs = 5000;
};

class WorkspaceBus {
public:
    enum class Outcome {
        Owner,      // this process is the workspace: start the window
        HandedOff,  // the running workspace took the paths: end
        Alone,      // no bus, or none that answered: start without one
    };

    // Requests that arrive go into `inbox`, which must outlive the bus.
    explicit WorkspaceBus(LocationInbox* inbox, BusTimeouts timeouts = {});
    ~WorkspaceBus();
    WorkspaceBus(const WorkspaceBus&) = delete;
    WorkspaceBus& operator=(const WorkspaceBus&) = delete;

    // Takes the workspace's name, or hands `paths` to the process that has
    // it. The name is asked for first and decided on after: of two
    // processes started at the same moment exactly one owns it, and the
    // other hands over to that one. As owner it also takes the desktop's
    // file-manager name when no other program has it. *note says why the
    // process is Alone.
    Outcome start(const QStringList& paths, bool openRecordField, QString* note);

    bool ownsFileManager() const { return m_ownsFileManager; }

private:
    struct Objects;
    LocationInbox* m_inbox;
    BusTimeouts m_timeouts;
    std::unique_ptr<Objects> m_objects;
    bool m_ownsFileManager = false;
};

}  // namespace app::entry
