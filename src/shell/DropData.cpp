/*
 * Reads file names out of dragged or copied data, trying a uri-list first and then the two
 * descriptor formats. Each uri-list line becomes a local path, with its percent-escaped bytes
 * decoded as a file name. Descriptor blocks are walked record by record at fixed offsets, and the
 * count they claim is capped by the bytes actually present.
 */
#include "shell/DropData.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QMimeData>

#include <cstring>

namespace shell {

namespace {

constexpr qsizetype kWideRecordSize = 592;
constexpr qsizetype kAnsiRecordSize = 332;
constexpr qsizetype kNameOffset = 72;
constexpr qsizetype kNameChars = 260;  // MAX_PATH characters of room for the name

// Local path of one uri-list line, or empty. Percent escapes stand for raw
// bytes: names need not be UTF-8.
QString localNameOfUri(const QByteArray& uri)
{
    const QByteArray path = platform::localPathOfUri(uri);
    return path.isEmpty() ? QString() : platform::decodeFileName(path);
}

std::uint32_t readCount(const QByteArray& data)
{
    std::uint32_t count = 0;
    std::memcpy(&count, data.constData(), sizeof count);  // unaligned, little-endian
    return count;
}

QStringList namesFromDescriptors(const QByteArray& data, bool wide)
{
    QStringList names;
    if (data.size() < 4)
        return names;
    const qsizetype recordSize = wide ? kWideRecordSize : kAnsiRecordSize;
    // The count comes from another program: never read past what it sent.
    const qsizetype available = (data.size() - 4) / recordSize;
    const qsizetype count = qMin<qsizetype>(readCount(data), available);
    for (qsizetype i = 0; i < count; ++i) {
        const char* name = data.constData() + 4 + i * recordSize + kNameOffset;
        if (wide) {
            QString text;
            // The name field ends where the record does (72 + 2 × 260 = 592). Reading stops at a
            // zero unit or after 260 units, never in the next record.
            for (qsizetype c = 0; c < kNameChars; ++c) {
                char16_t unit = 0;
                // Copied unit by unit because record bytes need not be aligned for char16_t.
                std::memcpy(&unit, name + 2 * c, sizeof unit);
                if (unit == 0)
                    break;
                text += QChar(unit);
            }
            names << text;
        } else {
            // strnlen bounds an unterminated name to the 260 bytes of its field, which ends at 72
            // + 260 = 332, the end of the record.
            const qsizetype length = qsizetype(::strnlen(name, size_t(kNameChars)));
            names << platform::decodeFileName(name, length);
        }
    }
    return names;
}

}  // namespace

std::optional<QStringList> FileNamesFromHDrop(const QByteArray& uriList)
{
    QStringList names;
    for (QByteArray line : uriList.split('\n')) {
        // trimmed drops the carriage return of CRLF lines. Lines starting with '#' are uri-list
        // comments.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QString path = localNameOfUri(line);
        if (!path.isEmpty())
            names << path;
    }
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

std::optional<QStringList> FileNamesFromDataObject(const QMimeData* dataObject)
{
    if (!dataObject)
        return std::nullopt;
    if (dataObject->hasFormat(QStringLiteral("text/uri-list")))
        return FileNamesFromHDrop(dataObject->data(QStringLiteral("text/uri-list"))).value_or(QStringList());
    if (dataObject->hasFormat(kFileGroupDescriptorWMime))
        return namesFromDescriptors(dataObject->data(kFileGroupDescriptorWMime), true);
    if (dataObject->hasFormat(kFileGroupDescriptorMime))
        return namesFromDescriptors(dataObject->data(kFileGroupDescriptorMime), false);
    return QStringList();
}

}  // namespace shell
