#include "platform/fileops/FileOperationDataCopyIo_p.h"

#include <algorithm>
#include <cerrno>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace platform::fileops {

namespace {

constexpr qint64 kReadWriteBuffer = 1 << 20;
// Below this size a reflink is not worth its extra call: copy_file_range
// shares blocks by itself where the file system can.
constexpr qint64 kReflinkThreshold = 256 * 1024;

bool retryable(int error) { return error == EINTR; }

// Errors after which copy_file_range will not work for this pair of files
// at all, so the plain read/write loop takes over.
bool noKernelCopy(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF
           || error == EPERM;
}

// A file with fewer blocks than its size needs has holes (st_blocks counts
// 512-byte units whatever the file system's block size).
bool looksSparse(const struct stat& st) { return st.st_size > 0 && qint64(st.st_blocks) * 512 < st.st_size; }

// Writes all of buffer[0, size) at `offset`.
int writeAllAt(int out, const char* buffer, qint64 size, qint64 offset)
{
    qint64 written = 0;
    while (written < size) {
        const ssize_t put = ::pwrite(out, buffer + written, std::size_t(size - written), off_t(offset + written));
        if (put < 0) {
            if (retryable(errno))
                continue;
            return errno;
        }
        written += put;
    }
    return 0;
}

// Copies bytes [from, to) of `in` to the same offsets of `out`: the kernel
// first (while `kernelCopy` holds), then read/write. Where the data ends
// before `to` (the file shrank, or says it is larger than it is), `end`
// receives where it ended.
int copyRange(int in, int out, qint64 from, qint64 to, qint64 blockSize, const BlockProgress& progress,
              bool& kernelCopy, qint64& end)
{
    loff_t inAt = from, outAt = from;
    while (kernelCopy && inAt < to) {
        const ssize_t n = ::copy_file_range(in, &inAt, out, &outAt, std::size_t(std::min(blockSize, to - inAt)), 0);
        if (n < 0) {
            if (retryable(errno))
                continue;
            if (noKernelCopy(errno)) {
                kernelCopy = false;
                break;
            }
            return errno;
        }
        if (n == 0) {
            // The end of the file, or a file system whose files the kernel
            // copies as empty (sysfs, procfs): read tells which.
            kernelCopy = false;
            break;
        }
        if (!progress(n))
            return ECANCELED;
    }
    std::vector<char> buffer;
    while (inAt < to) {
        if (buffer.empty())
            buffer.resize(std::size_t(std::min(blockSize, kReadWriteBuffer)));
        const ssize_t got = ::pread(in, buffer.data(), std::size_t(std::min<qint64>(qint64(buffer.size()), to - inAt)),
                                    off_t(inAt));
        if (got < 0) {
            if (retryable(errno))
                continue;
            return errno;
        }
        if (got == 0) {
            end = inAt;  // copied as far as it goes
            return 0;
        }
        if (const int error = writeAllAt(out, buffer.data(), got, inAt))
            return error;
        inAt += got;
        if (!progress(got))
            return ECANCELED;
    }
    return 0;
}

// Only the data of a sparse file, extent by extent, as cp does; the holes
// between them (and at the end, through the final size) stay holes. The
// final size is what the file still has: the size seen at the start when
// it is still that large, else where its data ended - never zeros added
// for bytes that read did not give (a file that shrank meanwhile, a sysfs
// file that says 4096 bytes and holds 23). 0 with `unsupported` set when
// the file system cannot tell data from holes.
int copySparse(int in, int out, const struct stat& st, qint64 blockSize, const BlockProgress& progress,
               bool* unsupported)
{
    *unsupported = false;
    bool kernelCopy = true;
    qint64 end = st.st_size;
    for (qint64 at = 0; at < end;) {
        off_t data = ::lseek(in, off_t(at), SEEK_DATA);
        if (data < 0) {
            if (errno != ENXIO) {
                *unsupported = at == 0;
                return at == 0 ? 0 : errno;
            }
            data = off_t(st.st_size);  // no data after `at`: a hole to the end
        }
        data = std::min<off_t>(data, off_t(st.st_size));
        if (data > at && !progress(data - at))
            return ECANCELED;
        if (data >= st.st_size)
            break;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return errno;
        hole = std::min<off_t>(hole, off_t(st.st_size));
        if (const int error = copyRange(in, out, data, hole, blockSize, progress, kernelCopy, end))
            return error;
        at = std::min<qint64>(hole, end);
    }
    // A trailing hole is the file's only if the file still reaches past it.
    struct stat now;
    if (::fstat(in, &now) != 0)
        return errno;
    end = std::min<qint64>(end, now.st_size);
    return ::ftruncate(out, off_t(end)) == 0 ? 0 : errno;
}

}  // namespace

int copyFileData(int in, int out, const struct stat& st, qint64 blockSize, const BlockProgress& progress)
{
    // A reflink shares the blocks (holes included): instant, whatever the size.
    if (st.st_size >= kReflinkThreshold && ::ioctl(out, FICLONE, in) == 0)
        return progress(st.st_size) ? 0 : ECANCELED;

    if (looksSparse(st)) {
        bool unsupported = false;
        const int error = copySparse(in, out, st, blockSize, progress, &unsupported);
        if (!unsupported)
            return error;
        if (::lseek(in, 0, SEEK_SET) != 0)
            return errno;
    }

    bool kernelCopy = true;
    qint64 copied = 0;
    while (kernelCopy) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(blockSize), 0);
        if (n < 0) {
            if (retryable(errno))
                continue;
            if (copied == 0 && noKernelCopy(errno)) {
                kernelCopy = false;
                break;
            }
            return errno;
        }
        if (n == 0) {
            if (copied > 0)
                return 0;
            // Nothing at all: an empty file, or one the kernel copies as
            // empty (procfs, sysfs); read tells which.
            kernelCopy = false;
            break;
        }
        copied += n;
        if (!progress(n))
            return ECANCELED;
        // A short read of the size seen at the start ends the copy without
        // one more call; a file that grows meanwhile is copied as it was.
        if (n < blockSize && copied >= st.st_size)
            return 0;
    }

    std::vector<char> buffer(std::size_t(std::min(blockSize, kReadWriteBuffer)));
    qint64 sinceReport = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (retryable(errno))
                continue;
            return errno;
        }
        if (got == 0)
            return progress(sinceReport) ? 0 : ECANCELED;
        ssize_t written = 0;
        while (written < got) {
            const ssize_t put = ::write(out, buffer.data() + written, std::size_t(got - written));
            if (put < 0) {
                if (retryable(errno))
                    continue;
                return errno;
            }
            written += put;
        }
        sinceReport += got;
        if (sinceReport >= blockSize) {
            if (!progress(sinceReport))
                return ECANCELED;
            sinceReport = 0;
        }
    }
}

}  // namespace platform::fileops
