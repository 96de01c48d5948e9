#pragma once

// What the open/save form asks about a typed path on OK: whether it exists,
// is a folder, is a symbolic link (and where it leads), may be written.
// readPathFacts reads them where it runs; PathFactsLookup reads them on a
// slow volume's threads (platform::VolumeWorkers), so the window never waits
// for a server, and hands them to the thread that made it.
// Threads: readPathFacts on any thread. A PathFactsLookup is made and
// destroyed on a thread with an event loop, where its handler runs;
// destroying it drops an answer still to come (a worker stuck on a dead
// server is left behind). Failures: a path that cannot be read reads as
// absent.

#include <QString>

#include <functional>
#include <memory>

namespace platform {
class ClosableRelay;
}

namespace dialog {

struct TVtPathFacts {
    bool exists = false;
    bool isDir = false;
    bool isSymLink = false;
    bool writable = false;
    // Where a symbolic link leads, when asked for and it resolves.
    QString linkTarget;
};

TVtPathFacts readPathFacts(const QString& path, bool resolveLinks);

class PathFactsLookup {
public:
    PathFactsLookup(const QString& volume, const QString& path, bool resolveLinks,
                    std::function<void(const TVtPathFacts&)> answered);
    ~PathFactsLookup();
    PathFactsLookup(const PathFactsLookup&) = delete;
    PathFactsLookup& operator=(const PathFactsLookup&) = delete;

private:
    std::shared_ptr<platform::ClosableRelay> m_relay;
};

}  // namespace dialog
