#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The words of a mail message as saved by mail programs (.eml: RFC 5322
// with MIME). Pure functions on bytes; any thread.
namespace platform {

// Multiparts nested deeper than this, and parts past this count, are not
// read: real mail nests three or four levels and has a few dozen parts.
constexpr int kMaxMailDepth = 8;
constexpr int kMaxMailParts = 256;

// The parts of the message that hold its words, in order: first its
// Subject, From and To, one line each (RFC 2047 encoded words decoded,
// 8-bit header bytes decoded as text files are); then each text/plain body
// part, decoded from quoted-printable or base64 and from its charset (an
// unknown charset is read as Latin-1, a missing one as a text file is).
// Of a multipart/alternative only the plain-text alternative is read, or
// the last alternative when none is plain (its HTML as text with the tags
// dropped); an HTML part outside one is read as text too. Attachments
// (Content-Disposition: attachment) and parts of other types are left out;
// an inline forwarded message (message/rfc822) is read like the message.
// A message cut short gives the words it has.
QStringList mailTextParts(const QByteArray& message);

// An RFC 2047 header value: encoded words ("=?utf-8?Q?Gr=C3=BC=C3=9Fe?=")
// decoded, the blanks between two of them dropped, unfolded.
QString decodeMailHeader(const QByteArray& value);

}  // namespace platform
