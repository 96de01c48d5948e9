#pragma once

// The thumbnail decoders read regular files only (ThumbnailSource refuses
// anything else before it opens it), so each input is written to one
// scratch file, rewritten in place for every input. A target whose reader is
// chosen by the file's type names the scratch file with that type's suffix
// (the same on every call).
//
// One thread. A scratch file that cannot be written ends the run.

#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

inline QString thumbnailInputFile(const std::uint8_t* data, std::size_t size, const char* suffix = "")
{
    static const QString path =
        QDir::tempPath() + QStringLiteral("/vantrel-fuzz-thumbnail-%1%2").arg(::getpid()).arg(QLatin1String(suffix));
    static const int fd = [] {
        const int opened = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        check(opened >= 0, "cannot make the scratch file");
        std::atexit([] { ::unlink(QFile::encodeName(path).constData()); });
        return opened;
    }();
    check(::ftruncate(fd, 0) == 0, "cannot empty the scratch file");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::pwrite(fd, data + done, size - done, off_t(done));
        check(wrote > 0, "cannot write the scratch file");
        done += std::size_t(wrote);
    }
    return path;
}

}  // namespace fuzz
