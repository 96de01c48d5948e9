// A saved mail message (.eml) met in a folder: headers with encoded words,
// MIME parts nested, encoded and in any charset, read for the words the
// search looks for; and the line of context cut around a found word.
#include "FuzzSupport.h"

#include "platform/documents/MailText.h"
#include "platform/documents/WordMatcher_p.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    const QStringList parts = platform::mailTextParts(input);
    // Every decoding shrinks or keeps the bytes (quoted-printable, base64,
    // charsets, references), and each byte of the message belongs to one
    // part: text much longer than the message was read twice.
    qsizetype total = 0;
    for (const QString& part : parts)
        total += part.size();
    fuzz::check(total <= 2 * input.size() + 64, "the text is longer than the message could hold");
    fuzz::check(parts.size() <= 2 * platform::kMaxMailParts + 1, "more parts than the limit");
    fuzz::check(platform::decodeMailHeader(input).size() <= 2 * input.size() + 16, "a header decoded far longer than its bytes");

    // Words that occur in nearly every text, so that a context is cut.
    platform::WordMatcher matcher({QStringLiteral("e"), QStringLiteral("a e")}, nullptr);
    for (const QString& part : parts)
        if (matcher.feed(part, 0))
            break;
    const QString context = matcher.context();
    fuzz::check(context.size() <= platform::WordMatcher::kContextChars + 2, "the context is longer than a line");
    fuzz::check(!context.contains(u'\n') && !context.contains(u'\r'), "the context spans lines");
    return 0;
}
