#pragma once

// Internal to the change service, not part of its API: how one batch of
// inotify events becomes the shell's reports. Pure, so it is tested on its
// own; any thread, no failures.

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace platform {

// One event as read from inotify, with the watched folder's path resolved.
struct RawChange {
    QByteArray dir;   // the watched folder
    QByteArray name;  // empty for events on the folder itself
    std::uint32_t mask = 0;
    std::uint32_t cookie = 0;
    int wd = -1;
};

// A change in the shell's terms, before identifier lists are made.
struct PlannedReport {
    std::uint32_t event = 0;
    QByteArray path1, path2;
    bool isFolder = false;
};

// Turns one batch of inotify events into shell reports: a rename pair
// becomes one rename, a create followed by writes stays one create, repeated
// updates of one item become one.
std::vector<PlannedReport> planReports(const std::vector<RawChange>& batch);

}  // namespace platform
