#include "cli/EscapedText.h"

#include <cstring>

namespace cli {

namespace {

char* writeHex(char* out, unsigned byte)
{
    static const char digits[] = "0123456789abcdef";
    *out++ = '\\';
    *out++ = 'x';
    *out++ = digits[(byte >> 4) & 0xF];
    *out++ = digits[byte & 0xF];
    return out;
}

}  // namespace

void appendEscaped(QByteArray& out, const QString& text)
{
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    // Most texts are plain printable ASCII: checked and copied without a
    // branch per character, so that the compiler can do it in vectors.
    bool plain = true;
    for (qsizetype i = 0; i < size; ++i)
        plain &= (data[i] >= 0x20) & (data[i] < 0x7F) & (data[i] != u'\\');
    if (plain) {
        const qsizetype at = out.size();
        out.resize(at + size);
        char* o = out.data() + at;
        for (qsizetype i = 0; i < size; ++i)
            o[i] = char(data[i]);
        return;
    }
    // Written straight into the output's bytes: room for the longest form
    // first (four bytes a UTF-16 unit: "\xNN", or a pair's four UTF-8
    // bytes), the actual length after.
    const qsizetype start = out.size();
    out.resize(start + size * 4);
    char* o = out.data() + start;
    for (qsizetype i = 0; i < size;) {
        const char16_t c = data[i];
        // Most names are plain ASCII.
        if (c >= 0x20 && c < 0x7F && c != u'\\') {
            *o++ = char(c);
            ++i;
            continue;
        }
        if (c == u'\\') {
            *o++ = '\\';
            *o++ = '\\';
        } else if (c == u'\t') {
            *o++ = '\\';
            *o++ = 't';
        } else if (c == u'\n') {
            *o++ = '\\';
            *o++ = 'n';
        } else if (c < 0x20 || c == 0x7F) {
            o = writeHex(o, unsigned(c));
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // A byte that is no UTF-8 (a lone low surrogate from the codec).
            o = writeHex(o, unsigned(c - 0xDC00));
        } else {
            // Any other character, a surrogate pair taken whole.
            qsizetype end = i + 1;
            if (c >= 0xD800 && c <= 0xDBFF && end < size && data[end] >= 0xDC00 && data[end] <= 0xDFFF)
                ++end;
            const QByteArray utf8 = QStringView(data + i, end - i).toUtf8();
            std::memcpy(o, utf8.constData(), std::size_t(utf8.size()));
            o += utf8.size();
            i = end;
            continue;
        }
        ++i;
    }
    out.resize(o - out.constData());
}

QByteArray escaped(const QString& text)
{
    QByteArray out;
    appendEscaped(out, text);
    return out;
}

}  // namespace cli
