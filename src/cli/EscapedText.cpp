#include "cli/EscapedText.h"

namespace cli {

namespace {

bool needsEscape(char16_t c)
{
    return c < 0x20 || c == 0x7F || c == u'\\' || (c >= 0xDC00 && c <= 0xDCFF);
}

void appendHex(QByteArray& out, unsigned byte)
{
    static const char digits[] = "0123456789abcdef";
    out.append("\\x", 2);
    out.append(digits[(byte >> 4) & 0xF]);
    out.append(digits[byte & 0xF]);
}

}  // namespace

void appendEscaped(QByteArray& out, const QString& text)
{
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype plainStart = 0;
    auto flushPlain = [&](qsizetype end) {
        if (end > plainStart)
            out.append(QStringView(data + plainStart, end - plainStart).toUtf8());
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i];
        if (!needsEscape(c))
            continue;
        // A high surrogate followed by a low one is an ordinary character
        // beyond the first plane: only lone low surrogates are raw bytes.
        if (c >= 0xDC00 && i > 0 && data[i - 1] >= 0xD800 && data[i - 1] <= 0xDBFF)
            continue;
        flushPlain(i);
        plainStart = i + 1;
        if (c == u'\\')
            out.append("\\\\", 2);
        else if (c == u'\t')
            out.append("\\t", 2);
        else if (c == u'\n')
            out.append("\\n", 2);
        else if (c >= 0xDC00)
            appendHex(out, unsigned(c - 0xDC00));
        else
            appendHex(out, unsigned(c));
    }
    flushPlain(size);
}

QByteArray escaped(const QString& text)
{
    QByteArray out;
    appendEscaped(out, text);
    return out;
}

}  // namespace cli
