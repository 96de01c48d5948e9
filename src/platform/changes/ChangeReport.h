#pragma once

#include "platform/namespace/ItemIdList.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// What the change service hands to a registration: the shell's change kinds
// and one report with its paths and identifier lists. Shared by the service's
// public face and its inside, so it depends on neither.
//
// Threads: a report is immutable once made and may be read on any thread.
// Failures: changeIdList gives none for an object it cannot name.
namespace platform {

// The shell's change kinds (the values the components test).
namespace shcne {
inline constexpr std::uint32_t RENAMEITEM = 0x1;
inline constexpr std::uint32_t CREATE = 0x2;
inline constexpr std::uint32_t DELETE = 0x4;
inline constexpr std::uint32_t MKDIR = 0x8;
inline constexpr std::uint32_t RMDIR = 0x10;
inline constexpr std::uint32_t MEDIAINSERTED = 0x20;
inline constexpr std::uint32_t MEDIAREMOVED = 0x40;
inline constexpr std::uint32_t DRIVEREMOVED = 0x80;
inline constexpr std::uint32_t DRIVEADD = 0x100;
inline constexpr std::uint32_t NETSHARE = 0x200;
inline constexpr std::uint32_t NETUNSHARE = 0x400;
inline constexpr std::uint32_t ATTRIBUTES = 0x800;
inline constexpr std::uint32_t UPDATEDIR = 0x1000;
inline constexpr std::uint32_t UPDATEITEM = 0x2000;
inline constexpr std::uint32_t SERVERDISCONNECT = 0x4000;
inline constexpr std::uint32_t UPDATEIMAGE = 0x8000;
inline constexpr std::uint32_t DRIVEADDGUI = 0x10000;
inline constexpr std::uint32_t RENAMEFOLDER = 0x20000;
inline constexpr std::uint32_t FREESPACE = 0x40000;
inline constexpr std::uint32_t ASSOCCHANGED = 0x8000000;
inline constexpr std::uint32_t ALLEVENTS = 0x7FFFFFFF;
// Set on reports that come from the kernel rather than from the program.
inline constexpr std::uint32_t INTERRUPT = 0x80000000;
}  // namespace shcne

struct ChangeReport {
    std::uint32_t event = 0;  // one kind, with shcne::INTERRUPT for kernel reports
    QString path1, path2;     // empty when the kind has none
    IdListPtr item1, item2;   // absolute; none when no object can be named
    qint64 value = 0;         // UPDATEIMAGE: the image index
};
using ChangeReportPtr = std::shared_ptr<const ChangeReport>;
using ChangeCallback = std::function<void(const ChangeReportPtr&)>;

// Absolute identifier list of a changed path. A path that no longer exists
// (a deleted object) is named through its parent's list and its last
// component; none when even the parent is gone.
IdListPtr changeIdList(const QByteArray& path, bool isFolder);

}  // namespace platform
