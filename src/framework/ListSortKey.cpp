#include "framework/ListSortKey.h"

#include <QChar>

namespace framework {

namespace {

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Same classes as the natural comparison of names elsewhere in the program:
// letters (and other word characters) after digits, everything else before.
char classOf(char16_t c)
{
    if (c < 128)
        return ((c | 0x20) >= u'a' && (c | 0x20) <= u'z') ? kSortKeyLetter : kSortKeyPunctuation;
    const QChar ch(c);
    if (ch.isLetterOrNumber() || ch.isMark() || ch.isSurrogate())
        return kSortKeyLetter;
    return kSortKeyPunctuation;
}

char16_t folded(char16_t c)
{
    if (c < 128)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar::toCaseFolded(c);
}

}  // namespace

QByteArray naturalSortKey(QStringView text)
{
    QByteArray key;
    key.reserve(text.size() * 3);
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (isAsciiDigit(c)) {
            qsizetype end = i;
            while (end < text.size() && isAsciiDigit(text[end].unicode()))
                ++end;
            qsizetype first = i;
            while (first < end && text[first].unicode() == u'0')
                ++first;
            // More than 255 significant digits do not occur in names; such
            // runs keep their first 255 digits and still sort sensibly.
            const qsizetype digits = qMin<qsizetype>(end - first, 255);
            key.append(kSortKeyDigits);
            key.append(char(quint8(digits)));
            for (qsizetype k = 0; k < digits; ++k)
                key.append(char(text[first + k].unicode()));
            i = end;
            continue;
        }
        const char16_t f = folded(c);
        key.append(classOf(c));
        key.append(char(f >> 8));
        key.append(char(f & 0xff));
        ++i;
    }
    return key;
}

}  // namespace framework
