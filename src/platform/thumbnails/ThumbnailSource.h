#pragma once

#include "platform/thumbnails/ThumbnailTypes.h"

#include <QString>

#include <cstdint>

namespace platform {

// A regular file opened for a thumbnail read. Opening never blocks and never
// touches anything that is not a regular file: FIFOs, sockets and devices are
// refused from their stat before any open(), and the descriptor is checked
// again with fstat so a file swapped in between is refused as well.
class ThumbnailSource {
public:
    ThumbnailSource() = default;
    ~ThumbnailSource();
    ThumbnailSource(const ThumbnailSource&) = delete;
    ThumbnailSource& operator=(const ThumbnailSource&) = delete;

    // Opens `path`; on failure isOpen() is false and error() says why.
    bool open(const QString& path);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    std::int64_t size() const { return m_size; }
    ThumbnailError error() const { return m_error; }

    // Reads up to `count` bytes from `offset` without moving the file
    // position; returns the number read (0 at the end or on an error).
    std::int64_t readAt(std::int64_t offset, void* buffer, std::int64_t count) const;

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
    ThumbnailError m_error = ThumbnailError::None;
};

}  // namespace platform
