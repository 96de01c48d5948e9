/*
 * Turns the bytes of a mail message into a list of text strings. parseEntity splits an entity into
 * lower-cased headers and a body. Reader walks the MIME tree from the top entity, undoing each
 * text leaf's transfer encoding (decodeTransfer) and then its charset (decodeCharset) before
 * appending it to Reader::parts. splitMultipart cuts multipart bodies into child entities, which
 * go back through Reader::entity one level deeper, so the depth and the shared partsSeen counter
 * bound the whole walk. Header values of the top message and of forwarded messages go through
 * decodeMailHeader, which decodes RFC 2047 encoded words.
 */
#include "platform/documents/MailText.h"

#include "platform/documents/TextDecoding.h"

#include <QStringDecoder>

#include <utility>

namespace platform {

namespace {

// parseEntity stores the name trimmed and lower-cased, so lookups must use lower-case literals.
// The value is trimmed, and for a folded header its continuation lines are joined with single
// spaces.
struct Header {
    QByteArray name;  // lower case
    QByteArray value;
};

struct Entity {
    QList<Header> headers;
    QByteArray body;

    // A linear search that returns the first header of that name, so a repeated header yields its
    // first value. An absent header gives an empty array, which callers treat as not set.
    QByteArray header(const char* name) const
    {
        for (const Header& h : headers)
            if (h.name == name)
                return h.value;
        return {};
    }
};

// Headers end at the first empty line (CRLF or LF); continuation lines
// (starting with a blank) belong to the header above them.
Entity parseEntity(const QByteArray& bytes)
{
    Entity entity;
    qsizetype at = 0;
    const qsizetype n = bytes.size();
    while (at < n) {
        qsizetype end = bytes.indexOf('\n', at);
        const qsizetype next = end < 0 ? n : end + 1;
        if (end < 0)
            end = n;
        // Each line is taken without its LF and, below, without one trailing CR, so CRLF and LF
        // messages parse alike.
        QByteArray line = bytes.mid(at, end - at);
        if (line.endsWith('\r'))
            line.chop(1);
        // The blank line ends the headers. The body starts after its line break and keeps its own
        // line endings.
        if (line.isEmpty()) {
            entity.body = bytes.mid(next);
            return entity;
        }
        // A line starting with a blank before any header has nothing to join, so it falls to the
        // else branch and is kept only if it holds a colon past its first byte.
        if ((line[0] == ' ' || line[0] == '\t') && !entity.headers.isEmpty()) {
            entity.headers.last().value += ' ' + line.trimmed();
        } else {
            const qsizetype colon = line.indexOf(':');
            // A line with no colon, or with the colon first, is dropped rather than ending the
            // headers.
            if (colon > 0)
                entity.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
        at = next;
    }
    return entity;  // headers only, or a message cut inside them
}

// "text/plain; charset="utf-8"" as its lower-case type and parameters.
struct ContentType {
    QByteArray type;
    QList<std::pair<QByteArray, QByteArray>> params;

    QByteArray param(const char* name) const
    {
        for (const auto& [key, value] : params)
            if (key == name)
                return value;
        return {};
    }
};

// Splits on semicolons outside double quotes, dropping the quotes and taking a backslash inside
// them as an escape for the next byte. Only the type and the parameter names are lower-cased;
// parameter values keep their case.
ContentType parseContentType(const QByteArray& value)
{
    ContentType result;
    QList<QByteArray> fields;
    QByteArray field;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted && c == '\\' && i + 1 < value.size()) {
            field += value[++i];
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is appended after the loop, so fields always has at least one element for
    // takeFirst. An empty value gives an empty type.
    fields.append(field);
    result.type = fields.takeFirst().trimmed().toLower();
    for (const QByteArray& f : std::as_const(fields)) {
        const qsizetype eq = f.indexOf('=');
        // A parameter without '=' or with an empty name is skipped.
        if (eq > 0)
            result.params.append({f.left(eq).trimmed().toLower(), f.mid(eq + 1).trimmed()});
    }
    return result;
}

// Returns -1 for a non-hex byte, so decodeQuotedPrintable can tell "=XX" from a literal "=".
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Quoted-printable: "=XX" is a byte, "=" at a line's end joins the lines
// (soft break); anything else, a lone "=" too, stays as it is.
QByteArray decodeQuotedPrintable(const QByteArray& in, bool underscoreIsSpace)
{
    QByteArray out;
    out.reserve(in.size());
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = in[i];
        // underscoreIsSpace is set for the Q encoding of header words, where '_' stands for a
        // space; body quoted-printable keeps its underscores.
        if (c == '_' && underscoreIsSpace) {
            out += ' ';
        } else if (c != '=') {
            out += c;
        } else if (i + 2 < n && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            out += char(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            // Blanks after "=" are skipped before looking for the line end, so "=  \r\n" is still
            // a soft break. Setting i to the LF lets the loop's ++i step past it.
            qsizetype j = i + 1;
            while (j < n && (in[j] == ' ' || in[j] == '\t'))
                ++j;
            if (j < n && in[j] == '\r')
                ++j;
            if (j < n && in[j] == '\n')
                i = j;  // soft line break
            else if (j >= n)
                i = n;  // "=" at the very end: the cut of a soft break
            else
                out += c;
        }
    }
    return out;
}

QByteArray decodeTransfer(const QByteArray& body, const QByteArray& encoding)
{
    const QByteArray e = encoding.trimmed().toLower();
    if (e == "base64")
        return QByteArray::fromBase64(body);  // skips line breaks and stray bytes
    if (e == "quoted-printable")
        return decodeQuotedPrintable(body, false);
    // Any other encoding (7bit, 8bit, binary or none) leaves the body as it is.
    return body;
}

// Bytes in a declared charset. A missing or ASCII charset says little
// (8-bit bytes under "us-ascii" are common): such bytes are read as a text
// file is. A charset Qt does not know is read as Latin-1, which keeps
// every byte a letter.
QString decodeCharset(const QByteArray& bytes, QByteArray charset)
{
    charset = charset.trimmed().toLower();
    const qsizetype star = charset.indexOf('*');  // RFC 2231 language suffix
    if (star >= 0)
        charset.truncate(star);
    if (charset.isEmpty() || charset == "us-ascii" || charset == "ascii")
        return decodeText(bytes);
    if (charset == "utf-8" || charset == "utf8")
        return QString::fromUtf8(bytes);
    // An invalid decoder means Qt does not know the charset name.
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder(bytes);
}

// Collects the text parts in document order. partsSeen counts entities visited at any depth, so
// kMaxMailParts bounds the whole tree, not one multipart.
struct Reader {
    QStringList parts;
    int partsSeen = 0;

    void entity(const Entity& e, int depth);
    void multipart(const Entity& e, const ContentType& type, int depth);
    // Reuses parseContentType to take the disposition before its parameters, so "attachment;
    // filename=..." counts, while "inline" or a missing header does not.
    bool isAttachment(const Entity& e) const
    {
        return parseContentType(e.header("content-disposition")).type == "attachment";
    }
};

// The parts between "--boundary" lines; the preamble and the epilogue are
// not parts, and a message cut before its closing line keeps its last part.
QList<QByteArray> splitMultipart(const QByteArray& body, const QByteArray& boundary)
{
    QList<QByteArray> parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype partStart = -1;
    qsizetype at = 0;
    while (at <= body.size() && parts.size() < kMaxMailParts) {
        const qsizetype found = body.indexOf(delimiter, at);
        if (found < 0)
            break;
        // A delimiter only counts at the start of a line; a match anywhere else moves the search
        // on by one byte.
        const bool lineStart = found == 0 || body[found - 1] == '\n';
        if (!lineStart) {
            at = found + 1;
            continue;
        }
        // The line break before a delimiter belongs to the delimiter, so one LF and one CR are
        // taken off the end of the part. Trace: for "pre\n--b\nA\n--b--\n" the preamble is
        // skipped, a part starts after the first delimiter line at 8, the part is cut as "A" at
        // the second delimiter, and the loop returns ["A"] at its "--".
        if (partStart >= 0) {
            qsizetype end = found;
            if (end > partStart && body[end - 1] == '\n')
                --end;
            if (end > partStart && body[end - 1] == '\r')
                --end;
            parts.append(body.mid(partStart, end - partStart));
        }
        const qsizetype after = found + delimiter.size();
        // "--boundary--" closes the multipart, and the epilogue after it is not read.
        if (body.mid(after, 2) == "--")
            return parts;
        const qsizetype lineEnd = body.indexOf('\n', after);
        // A delimiter with no line break after it opens no part.
        if (lineEnd < 0)
            return parts;
        partStart = lineEnd + 1;
        at = partStart;
    }
    // This is reached when the closing delimiter never came: the text after the last delimiter
    // line becomes the cut last part.
    if (partStart >= 0 && parts.size() < kMaxMailParts)
        parts.append(body.mid(partStart));
    return parts;
}

void Reader::multipart(const Entity& e, const ContentType& type, int depth)
{
    // Without a boundary the body cannot be split, so no child is read.
    const QByteArray boundary = type.param("boundary");
    if (boundary.isEmpty())
        return;
    QList<Entity> children;
    for (const QByteArray& part : splitMultipart(e.body, boundary))
        children.append(parseEntity(part));
    // Only one alternative is read, so the same words are not collected twice. It is the first
    // untyped or text/plain child that is not an attachment, or else the last child, which entity
    // still filters by type.
    if (type.type == "multipart/alternative") {
        for (const Entity& child : std::as_const(children)) {
            const QByteArray childType = parseContentType(child.header("content-type")).type;
            if ((childType.isEmpty() || childType == "text/plain") && !isAttachment(child)) {
                entity(child, depth + 1);
                return;
            }
        }
        if (!children.isEmpty())
            entity(children.last(), depth + 1);
        return;
    }
    for (const Entity& child : std::as_const(children))
        entity(child, depth + 1);
}

void Reader::entity(const Entity& e, int depth)
{
    // Depth is checked before the count is raised, so an entity nested too deep is not counted. An
    // attachment is counted and then skipped along with everything inside it.
    if (depth > kMaxMailDepth || ++partsSeen > kMaxMailParts || isAttachment(e))
        return;
    const ContentType type = parseContentType(e.header("content-type"));
    if (type.type.startsWith("multipart/")) {
        multipart(e, type, depth);
        return;
    }
    if (type.type == "message/rfc822") {
        // The forwarded message is transfer-decoded before parsing; without that, a base64
        // message/rfc822 body would have no readable headers. Its Subject, From and To become a
        // part of their own, placed before its body.
        const Entity inner = parseEntity(decodeTransfer(e.body, e.header("content-transfer-encoding")));
        QStringList lines;
        for (const char* name : {"subject", "from", "to"})
            if (const QByteArray value = inner.header(name); !value.isEmpty())
                lines << decodeMailHeader(value);
        if (!lines.isEmpty())
            parts << lines.join(u'\n');
        entity(inner, depth + 1);
        return;
    }
    // A missing Content-Type is read as plain text, and HTML goes through htmlText. Every other
    // type adds nothing.
    const bool plain = type.type.isEmpty() || type.type == "text/plain";
    if (!plain && type.type != "text/html")
        return;
    const QString text = decodeCharset(decodeTransfer(e.body, e.header("content-transfer-encoding")), type.param("charset"));
    parts << (plain ? text : htmlText(text));
}

}  // namespace

// Walks the value from one encoded word to the next. Text before each "=?" is decoded as a text
// file is, and the charset, the one-letter encoding and the payload are cut out between the word's
// '?' marks. For "=?utf-8?Q?a_b?= =?utf-8?Q?c?=", the first word gives "a b", the blank is dropped
// because both of its neighbours are encoded words, and the result is "a bc".
QString decodeMailHeader(const QByteArray& value)
{
    QString out;
    qsizetype at = 0;
    bool lastWasEncoded = false;
    const qsizetype n = value.size();
    while (at < n) {
        const qsizetype start = value.indexOf("=?", at);
        qsizetype charsetEnd = start < 0 ? -1 : value.indexOf('?', start + 2);
        qsizetype encodingEnd = charsetEnd < 0 ? -1 : value.indexOf('?', charsetEnd + 1);
        qsizetype end = encodingEnd < 0 ? -1 : value.indexOf("?=", encodingEnd + 1);
        // Without a complete "=?charset?X?...?=" ahead, the rest of the value is plain text.
        if (start < 0 || end < 0) {
            out += decodeText(value.mid(at));
            break;
        }
        // The encoding field must be exactly one character. Otherwise only the "=?" is passed on
        // as text, and the search resumes after it.
        if (encodingEnd != charsetEnd + 2) {  // "=?" that opens no encoded word
            out += decodeText(value.mid(at, start + 2 - at));
            lastWasEncoded = false;
            at = start + 2;
            continue;
        }
        const QByteArray between = value.mid(at, start - at);
        // Blanks between two encoded words are no part of the text.
        const bool blankOnly = between.trimmed().isEmpty();
        if (!(lastWasEncoded && blankOnly))
            out += decodeText(between);
        const QByteArray charset = value.mid(start + 2, charsetEnd - start - 2);
        const char encoding = value[charsetEnd + 1];
        const QByteArray payload = value.mid(encodingEnd + 1, end - encodingEnd - 1);
        if (encoding == 'B' || encoding == 'b') {
            out += decodeCharset(QByteArray::fromBase64(payload), charset);
        } else if (encoding == 'Q' || encoding == 'q') {
            out += decodeCharset(decodeQuotedPrintable(payload, true), charset);
        } else {
            // An unknown encoding letter keeps the whole encoded word as written.
            out += decodeText(value.mid(start, end + 2 - start));
        }
        lastWasEncoded = true;
        at = end + 2;
    }
    return out;
}

QStringList mailTextParts(const QByteArray& message)
{
    const Entity top = parseEntity(message);
    Reader reader;
    QStringList lines;
    for (const char* name : {"subject", "from", "to"})
        if (const QByteArray value = top.header(name); !value.isEmpty())
            lines << decodeMailHeader(value);
    if (!lines.isEmpty())
        reader.parts << lines.join(u'\n');
    // The top entity is walked after its headers were taken, so for a single-part message its body
    // follows the Subject/From/To part.
    reader.entity(top, 0);
    return reader.parts;
}

}  // namespace platform
