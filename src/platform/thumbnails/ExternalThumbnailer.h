#pragma once

#include "platform/thumbnails/ThumbnailTypes.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

// The thumbnailers other programs install for the freedesktop desktops
// (*.thumbnailer key files in the "thumbnailers" folder of XDG_DATA_HOME and
// of every XDG_DATA_DIRS folder; the first file that names a MIME type wins,
// as with desktop entries). Each runs as a child process in a session of its
// own, with its address space limited, its output thrown away and a time
// limit after which the whole session is killed: a thumbnailer that hangs or
// eats memory costs the picture of its file, never the window. Any thread.
namespace platform {

class ExternalThumbnailers {
public:
    static constexpr int kDefaultTimeLimitMs = 5000;
    static constexpr std::int64_t kDefaultMemoryLimit = std::int64_t(1) << 30;  // 1 GiB of address space
    // A thumbnailer's PNG is read only up to this size.
    static constexpr std::int64_t kMaxOutputBytes = std::int64_t(32) << 20;

    // The folders searched, first wins. Tests plant their own; an empty list
    // goes back to the XDG folders of the environment.
    static void setFolders(const QStringList& folders);
    static QStringList folders();
    static void setTimeLimitMs(int ms);
    static int timeLimitMs();
    static void setMemoryLimit(std::int64_t bytes);
    static std::int64_t memoryLimit();

    // Whether a thumbnailer is installed for the type (its program found).
    static bool hasFor(const QString& mimeType);

    // Runs the type's thumbnailer on `path` for a picture of `edge` pixels
    // (its %s), fitted to `box`. None installed gives UnknownType; a
    // thumbnailer past its time limit TimedOut; one that fails or writes
    // no picture Corrupt.
    static QImage make(const QString& path, const QString& mimeType, int edge, QSize box, ThumbnailError* why);
};

// The arguments of a desktop-entry Exec line (quoting and escapes as desktop
// entries have them) with the thumbnailer field codes
// replaced: %i input path, %o output path, %u input URI, %s size, %% a
// percent sign. Other codes are dropped. Empty when the line is malformed.
QStringList thumbnailerCommand(const QString& exec, const QString& input, const QString& output,
                               const QString& uri, int size);

}  // namespace platform
