#pragma once

#include <QByteArray>

#include <cstdio>

namespace cli {

// Collects output and writes it in large blocks with fwrite: a listing of
// 100,000 objects must not cost 100,000 writes.
class OutputBuffer {
public:
    explicit OutputBuffer(std::FILE* stream) : m_stream(stream) { m_buffer.reserve(kBlockSize + 4096); }
    ~OutputBuffer() { flush(); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    QByteArray& data() { return m_buffer; }
    // Call after each line: writes once a block is full.
    void lineDone()
    {
        if (m_buffer.size() >= kBlockSize)
            flush();
    }
    // False when the stream reported a write error.
    bool flush()
    {
        if (!m_buffer.isEmpty()) {
            if (std::fwrite(m_buffer.constData(), 1, std::size_t(m_buffer.size()), m_stream)
                != std::size_t(m_buffer.size()))
                m_failed = true;
            m_buffer.resize(0);  // keeps the block allocated
        }
        if (std::fflush(m_stream) != 0)
            m_failed = true;
        return !m_failed;
    }

private:
    static constexpr qsizetype kBlockSize = 64 * 1024;
    std::FILE* m_stream;
    QByteArray m_buffer;
    bool m_failed = false;
};

}  // namespace cli
