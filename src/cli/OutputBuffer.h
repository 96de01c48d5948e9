#pragma once

#include <QtGlobal>

#include <cstdio>
#include <memory>

namespace cli {

// Collects output and writes it in large blocks with fwrite: a listing of
// 100,000 objects must not cost 100,000 writes. Lines are written straight
// into the block: ask for room, write, say where the text ends.
class OutputBuffer {
public:
    explicit OutputBuffer(std::FILE* stream) : m_stream(stream) {}
    ~OutputBuffer() { flush(); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Room for `size` more bytes; valid until the next call of room or flush.
    char* room(qsizetype size)
    {
        if (m_used + size > m_capacity) {
            flush();
            if (size > m_capacity) {
                m_block.reset(new char[std::size_t(size)]);
                m_capacity = size;
            }
        }
        return m_block.get() + m_used;
    }
    // The written text ends at `end` (inside the last room).
    void commit(const char* end) { m_used = end - m_block.get(); }

    // False when the stream reported a write error.
    bool flush()
    {
        if (m_used > 0) {
            if (std::fwrite(m_block.get(), 1, std::size_t(m_used), m_stream) != std::size_t(m_used))
                m_failed = true;
            m_used = 0;
        }
        if (std::fflush(m_stream) != 0)
            m_failed = true;
        return !m_failed;
    }

private:
    std::FILE* m_stream;
    qsizetype m_capacity = 256 * 1024;
    std::unique_ptr<char[]> m_block{new char[std::size_t(m_capacity)]};
    qsizetype m_used = 0;
    bool m_failed = false;
};

}  // namespace cli
