#include "platform/documents/TextDecoding.h"

#include <QStringDecoder>

#include <langinfo.h>

namespace platform {

namespace {

// Whether `bytes` are UTF-8 apart from a sequence cut by the end of the read.
// Returns the length of the valid part, or -1 when the bytes are not UTF-8.
qsizetype validUtf8Length(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int follow = 0;
        char32_t min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            follow = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            follow = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
            follow = 3;
            min = 0x10000;
        } else {
            return -1;
        }
        if (i + follow >= n) {
            // Cut by the end of the read: valid as far as it goes?
            for (qsizetype k = i + 1; k < n; ++k)
                if ((p[k] & 0xC0) != 0x80)
                    return -1;
            return i;
        }
        char32_t code = c & (0x3F >> follow);
        for (int k = 1; k <= follow; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return -1;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return -1;
        i += follow + 1;
    }
    return n;
}

// The single-byte encoding for bytes that are not UTF-8. A UTF-8 or ASCII
// locale (the usual one, and the C locale of services) has none of its
// own: Windows-1252 is then the likeliest, the encoding old Western files
// were written in, and a superset of Latin-1's printable letters.
QString decodeLegacy(const QByteArray& bytes)
{
    const QByteArray codeset = QByteArray(::nl_langinfo(CODESET)).toUpper();
    const bool unicodeOrAscii = codeset.isEmpty() || codeset == "UTF-8" || codeset == "UTF8"
        || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII";
    if (!unicodeOrAscii) {
        QStringDecoder locale(codeset.constData(), QStringDecoder::Flag::Stateless);
        if (locale.isValid())
            return locale(bytes);
    }
    QStringDecoder windows("windows-1252", QStringDecoder::Flag::Stateless);
    if (windows.isValid())
        return windows(bytes);
    return QString::fromLatin1(bytes);
}

bool hasUtf16Mark(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

}  // namespace

QString decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringConverter::Utf8, QStringDecoder::Flag::Stateless)(bytes.mid(3));
    if (hasUtf16Mark(bytes)) {
        const bool little = bytes.startsWith("\xFF\xFE");
        QByteArray body = bytes.mid(2);
        body.chop(body.size() % 2);  // a unit cut by the read
        QString text = QStringDecoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                                      QStringDecoder::Flag::Stateless)(body);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
        return text;
    }
    const qsizetype valid = validUtf8Length(bytes);
    if (valid >= 0)
        return QString::fromUtf8(bytes.constData(), valid);
    return decodeLegacy(bytes);
}

bool looksBinary(const QByteArray& head)
{
    if (hasUtf16Mark(head))
        return false;
    return head.left(8192).contains('\0');
}

namespace {

struct NamedReference {
    const char* name;
    char16_t value;
};

// The names mail programs and office exports actually write; any other
// character comes as a number.
constexpr NamedReference kNamedReferences[] = {
    {"amp", u'&'},     {"lt", u'<'},      {"gt", u'>'},      {"quot", u'"'},    {"apos", u'\''},
    {"nbsp", 0x00A0},  {"shy", 0x00AD},   {"copy", 0x00A9},  {"reg", 0x00AE},   {"euro", 0x20AC},
    {"ndash", 0x2013}, {"mdash", 0x2014}, {"hellip", 0x2026}, {"lsquo", 0x2018}, {"rsquo", 0x2019},
    {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bull", 0x2022},  {"middot", 0x00B7}, {"deg", 0x00B0},
    {"auml", 0x00E4},  {"ouml", 0x00F6},  {"uuml", 0x00FC},  {"Auml", 0x00C4},  {"Ouml", 0x00D6},
    {"Uuml", 0x00DC},  {"szlig", 0x00DF}, {"eacute", 0x00E9}, {"egrave", 0x00E8}, {"agrave", 0x00E0},
    {"aacute", 0x00E1}, {"oacute", 0x00F3}, {"ccedil", 0x00E7}, {"ntilde", 0x00F1}, {"Eacute", 0x00C9},
};

constexpr const char* kBlockTags[] = {"p",  "br", "div", "tr", "li", "h1", "h2", "h3", "h4", "h5",
                                      "h6", "td", "th",  "ul", "ol", "table", "blockquote", "hr", "pre"};

// Replaces the reference at `at` ('&'), appending to `out`; the index past it.
qsizetype appendReference(QStringView html, qsizetype at, QString& out)
{
    // The ";" is looked for only as far as the longest reference reaches:
    // a text of stray "&" would otherwise be searched to its end for each.
    constexpr qsizetype kLongest = 12;
    const qsizetype semicolon = html.mid(at + 1, kLongest).indexOf(u';');
    const qsizetype end = semicolon < 0 ? -1 : at + 1 + semicolon;
    if (end < 0) {
        out += u'&';
        return at + 1;
    }
    const QStringView body = html.mid(at + 1, end - at - 1);
    if (body.startsWith(u'#')) {
        bool ok = false;
        const uint code = body.size() > 1 && (body[1] == u'x' || body[1] == u'X') ? body.mid(2).toUInt(&ok, 16)
                                                                                  : body.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            return end + 1;
        }
    } else {
        for (const NamedReference& named : kNamedReferences) {
            if (body == QLatin1String(named.name)) {
                out += QChar(named.value);
                return end + 1;
            }
        }
    }
    out += u'&';
    return at + 1;
}

bool isBlockTag(QStringView name)
{
    for (const char* block : kBlockTags)
        if (name.compare(QLatin1String(block), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

QString htmlText(QStringView html)
{
    QString out;
    out.reserve(html.size() / 2);
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const QChar c = html[i];
        if (c == u'&') {
            i = appendReference(html, i, out);
            continue;
        }
        if (c != u'<') {
            out += c;
            ++i;
            continue;
        }
        if (html.mid(i, 4) == u"<!--") {
            const qsizetype end = html.indexOf(u"-->", i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        const qsizetype close = html.indexOf(u'>', i + 1);
        if (close < 0)
            break;  // a tag cut by the end: nothing of it is text
        QStringView tag = html.mid(i + 1, close - i - 1);
        const bool ending = tag.startsWith(u'/');
        if (ending)
            tag = tag.mid(1);
        qsizetype nameEnd = 0;
        while (nameEnd < tag.size() && (tag[nameEnd].isLetterOrNumber()))
            ++nameEnd;
        const QStringView name = tag.left(nameEnd);
        i = close + 1;
        if (!ending && (name.compare(u"script", Qt::CaseInsensitive) == 0 || name.compare(u"style", Qt::CaseInsensitive) == 0)) {
            const QString endTag = QLatin1String("</") + name.toString();
            const qsizetype end = html.indexOf(endTag, i, Qt::CaseInsensitive);
            if (end < 0)
                break;
            const qsizetype endClose = html.indexOf(u'>', end);
            i = endClose < 0 ? n : endClose + 1;
            continue;
        }
        if (isBlockTag(name))
            out += u'\n';
    }
    return out;
}

}  // namespace platform
