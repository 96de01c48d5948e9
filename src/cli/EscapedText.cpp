#include "cli/EscapedText.h"

namespace cli {

namespace {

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
    // Most names are plain ASCII: those bytes go straight to the output.
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = data[i];
        if (c >= 0x20 && c < 0x7F && c != u'\\') {
            out.append(char(c));
            ++i;
            continue;
        }
        if (c == u'\\') {
            out.append("\\\\", 2);
        } else if (c == u'\t') {
            out.append("\\t", 2);
        } else if (c == u'\n') {
            out.append("\\n", 2);
        } else if (c < 0x20 || c == 0x7F) {
            appendHex(out, unsigned(c));
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // A byte that is no UTF-8 (a lone low surrogate from the codec).
            appendHex(out, unsigned(c - 0xDC00));
        } else {
            // Any other character, a surrogate pair taken whole.
            qsizetype end = i + 1;
            if (c >= 0xD800 && c <= 0xDBFF && end < size && data[end] >= 0xDC00 && data[end] <= 0xDFFF)
                ++end;
            out.append(QStringView(data + i, end - i).toUtf8());
            i = end;
            continue;
        }
        ++i;
    }
}

QByteArray escaped(const QString& text)
{
    QByteArray out;
    appendEscaped(out, text);
    return out;
}

}  // namespace cli
