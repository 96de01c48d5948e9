#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>

namespace shell {

// A growable UTF-16 buffer that strings are appended to, each followed by a
// zero character. With IncludeTerminators the zeros stay in the text (the
// zero-separated, double-zero-ended block of a path list); without, the
// next text overwrites the previous zero. Not thread-safe.
class TWideStringBuilder {
public:
    // The buffer grows in steps of this many bytes.
    static constexpr std::size_t GrowthStep = 0x100000;

    TWideStringBuilder() = default;
    ~TWideStringBuilder();
    TWideStringBuilder(const TWideStringBuilder&) = delete;
    TWideStringBuilder& operator=(const TWideStringBuilder&) = delete;

    // Copies `text` and a zero behind it at Length(). Throws std::bad_alloc
    // when the buffer cannot grow.
    void Append(QStringView text);
    // Append of every entry in order, then of the empty text.
    void AppendList(const QStringList& list);

    bool IncludeTerminators() const { return m_includeTerminators; }
    void SetIncludeTerminators(bool on) { m_includeTerminators = on; }

    // Characters written (counting kept terminators).
    std::size_t Length() const { return m_length; }
    // The buffer; none before the first Append. Always zero-terminated at
    // Length() once something was appended.
    const char16_t* Buffer() const { return m_buffer; }
    std::size_t AllocatedBytes() const { return m_allocated; }
    // The written characters as a view (valid until the next Append).
    QStringView Text() const { return m_buffer ? QStringView(m_buffer, qsizetype(m_length)) : QStringView(); }

private:
    char16_t* m_buffer = nullptr;
    std::size_t m_allocated = 0;  // bytes
    std::size_t m_length = 0;     // characters
    bool m_includeTerminators = false;
};

}  // namespace shell
