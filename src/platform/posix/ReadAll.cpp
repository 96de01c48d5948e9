/*
 * Rewinds the descriptor to offset zero and reads until end of file or an error, retrying reads
 * that a signal interrupted; a failed rewind gives an empty array.
 */
#include "platform/posix/ReadAll.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

QByteArray readAllFromStart(int fd)
{
    QByteArray text;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, n);
    }
    return text;
}

}  // namespace platform
