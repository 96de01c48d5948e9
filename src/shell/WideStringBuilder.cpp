#include "shell/WideStringBuilder.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace shell {

TWideStringBuilder::~TWideStringBuilder()
{
    std::free(m_buffer);
}

void TWideStringBuilder::Append(QStringView text)
{
    const std::size_t textLength = std::size_t(text.size());
    constexpr std::size_t maxSize = std::numeric_limits<std::size_t>::max() / 4;
    if (textLength > maxSize || m_length > maxSize - textLength)
        throw std::bad_alloc();
    // Grow while the text and its terminator would reach the end of the
    // buffer: there is always room for one more zero behind them.
    const std::size_t needed = m_length * 2 + textLength * 2 + 2;
    std::size_t allocated = m_allocated;
    while (needed >= allocated)
        allocated += GrowthStep;
    if (allocated != m_allocated) {
        auto* grown = static_cast<char16_t*>(std::realloc(m_buffer, allocated));
        if (!grown)
            throw std::bad_alloc();
        m_buffer = grown;
        m_allocated = allocated;
    }
    if (textLength)
        std::memcpy(m_buffer + m_length, text.utf16(), textLength * 2);
    m_buffer[m_length + textLength] = 0;
    m_length += textLength + (m_includeTerminators ? 1 : 0);
    // A kept terminator is part of the text; the slot behind it (which the
    // growth rule always leaves) ends the buffer.
    m_buffer[m_length] = 0;
}

void TWideStringBuilder::AppendList(const QStringList& list)
{
    for (const QString& entry : list)
        Append(entry);
    Append(QStringView());
}

}  // namespace shell
