/*
 * Makes a name displayable. It scans for the first code unit that needs an escape and, if none
 * does, hands back the same QString. Otherwise it copies the clean prefix once and escapes the
 * rest unit by unit.
 */
#include "platform/text/VisibleName.h"

namespace platform {

namespace {

bool needsEscape(char16_t c)
{
    // Covers the C0 controls, DEL, the C1 controls and U+DC80..U+DCFF, where the undecodable bytes
    // are kept.
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0xDC80 && c <= 0xDCFF);
}

void appendHex(QString& out, unsigned value, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    // Writes exactly `digits` hex digits, most significant first: 0x85 with four digits gives
    // "0085".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.append(QLatin1Char(hex[(value >> shift) & 0xF]));
}

}  // namespace

QString visibleName(const QString& name)
{
    const char16_t* data = reinterpret_cast<const char16_t*>(name.utf16());
    const qsizetype size = name.size();
    qsizetype first = 0;
    while (first < size && !needsEscape(data[first]))
        ++first;
    // Nearly every name: the same text, shared, nothing copied.
    if (first == size)
        return name;
    QString out;
    out.reserve(size + 8);
    out.append(QStringView(data, first));
    for (qsizetype i = first; i < size; ++i) {
        const char16_t c = data[i];
        if (!needsEscape(c)) {
            out.append(QChar(c));
        } else if (c == u'\n') {
            out.append(QLatin1String("\\n"));
        } else if (c == u'\t') {
            out.append(QLatin1String("\\t"));
        } else if (c >= 0xDC80) {
            out.append(QLatin1String("\\x"));
            // Subtracting 0xDC00 gives back the byte: U+DC9F becomes "\x9F".
            appendHex(out, c - 0xDC00, 2);
        } else if (c >= 0x80) {
            out.append(QLatin1String("\\u"));
            appendHex(out, c, 4);
        } else {
            out.append(QLatin1String("\\x"));
            // The remaining cases are C0 controls other than newline and tab, and DEL, which
            // becomes "\x7F".
            appendHex(out, c, 2);
        }
    }
    return out;
}

}  // namespace platform
