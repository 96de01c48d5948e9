/*
 * Decodes file-name bytes to QString and encodes them back so every byte string survives the round
 * trip: validSequence accepts only strict UTF-8, each byte it rejects becomes an escape character
 * at kEscapeBase plus the byte, and encodeFileName maps that escape range back to raw bytes while
 * writing everything else as UTF-8.
 */
#include "platform/posix/FileNameCodec.h"

#include <cstdint>

namespace platform {

namespace {

// Bytes that need escaping are all 0x80 or above, so escapes fall in U+DC80..U+DCFF, the range
// encodeFileName reverses.
constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at `s` (strict: no overlong forms, no
// surrogates, nothing above U+10FFFF), 0 when it is invalid.
int validSequence(const std::uint8_t* s, qsizetype left, char32_t& code)
{
    const std::uint8_t lead = s[0];
    int length;
    char32_t min;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and above only values
    // past U+10FFFF, so they fail here.
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; code = lead & 0x1F; min = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; code = lead & 0x0F; min = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; code = lead & 0x07; min = 0x10000; }
    else return 0;
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (s[i] & 0x3F);
    }
    // E0 80 80 decodes to 0, below the three-byte minimum 0x800, and ED A0 80 to U+D800, a
    // surrogate: both are rejected.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void appendUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

}  // namespace

QString decodeFileName(const char* bytes, qsizetype size)
{
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes);
    qsizetype i = 0;
    while (i < size && s[i] < 0x80)
        ++i;
    // All-ASCII names skip the decoding loop.
    if (i == size)
        return QString::fromLatin1(bytes, size);

    QString out;
    out.reserve(size);
    out.append(QLatin1StringView(bytes, i));
    while (i < size) {
        if (s[i] < 0x80) {
            out.append(QChar(char16_t(s[i])));
            ++i;
            continue;
        }
        char32_t code = 0;
        const int length = validSequence(s + i, size - i, code);
        // Only the leading byte is escaped and decoding resumes at the next byte: C3 28 gives
        // U+DCC3 then '('.
        if (length == 0) {
            out.append(QChar(char16_t(kEscapeBase + s[i])));
            ++i;
            continue;
        }
        // Code points above U+FFFF need a surrogate pair in UTF-16.
        if (code >= 0x10000) {
            const char32_t c[1] = {code};
            out.append(QString::fromUcs4(c, 1));
        } else {
            out.append(QChar(char16_t(code)));
        }
        i += length;
    }
    return out;
}

void decodeFileNameInto(const char* bytes, qsizetype size, QString& out)
{
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes);
    qsizetype i = 0;
    while (i < size && s[i] < 0x80)
        ++i;
    if (i != size) {
        out = decodeFileName(bytes, size);
        return;
    }
    // An all-ASCII name widens each byte straight into out's buffer.
    out.resize(size);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype k = 0; k < size; ++k)
        to[k] = char16_t(s[k]);
}

QByteArray encodeFileName(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = name.at(i).unicode();
        if (c < 0x80) {
            out.append(char(c));
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out.append(char(c - kEscapeBase));
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(c, name.at(i + 1).unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate that no decoded name contains: the replacement
            // character stands for it rather than invalid output.
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace platform
