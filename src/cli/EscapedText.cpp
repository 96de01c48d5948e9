#include "cli/EscapedText.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Copies the leading run of printable ASCII other than '\\' (the text of
// nearly every name and cell) and returns its length.
qsizetype copyPlainRun(char* __restrict out, const char16_t* __restrict data, qsizetype size)
{
    qsizetype i = 0;
#ifdef __SSE2__
    // Eight characters a step: all within ' '..'~' and none a backslash.
    const __m128i low = _mm_set1_epi16(0x20 - 1);
    const __m128i high = _mm_set1_epi16(0x7F);
    const __m128i backslash = _mm_set1_epi16('\\');
    for (; i + 8 <= size; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // Signed compares: units from 0x8000 up count as below ' '.
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi16(units, low), _mm_cmpgt_epi16(high, units));
        const __m128i good = _mm_andnot_si128(_mm_cmpeq_epi16(units, backslash), printable);
        if (_mm_movemask_epi8(good) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(units, units));
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = data[i];
        if (c < 0x20 || c >= 0x7F || c == u'\\')
            break;
        out[i] = char(c);
    }
    return i;
}

}  // namespace

char* writeEscaped(char* o, QStringView text)
{
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    const qsizetype plain = copyPlainRun(o, data, size);
    if (plain == size)
        return o + size;
    o += plain;
    for (qsizetype i = plain; i < size;) {
        const char16_t c = data[i];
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
    return o;
}

void appendEscaped(QByteArray& out, const QString& text)
{
    const qsizetype start = out.size();
    out.resize(start + escapedRoom(text));
    char* end = writeEscaped(out.data() + start, text);
    out.resize(end - out.constData());
}

QByteArray escaped(const QString& text)
{
    QByteArray out;
    appendEscaped(out, text);
    return out;
}

}  // namespace cli
