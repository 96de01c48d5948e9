/*
 * Builds a file-system object's tooltip when it is asked for. infoTip stats the object, follows a
 * link to describe what it leads to, and joins lines for type, size, modification time and link
 * target. For slow tips on a folder it adds an item count from countItems.
 */
#include "platform/uiobjects/ShellInfoTip.h"

#include "platform/posix/DirectoryReader.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "platform/text/DateText.h"
#include "platform/text/TextServices.h"

#include <QStringList>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A folder with more entries than this shows "more than N items": the tip
// must come back quickly even for huge folders.
constexpr qint64 kItemCountLimit = 100000;

QDateTime modifiedOf(const struct stat& st)
{
    // Seconds and nanoseconds become UTC milliseconds: 10 s plus 999999999 ns gives 10999 ms, and
    // the sub-millisecond rest is dropped.
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

QString itemsText(qint64 count)
{
    // countItems returns limit + 1 when it stops early, so any count above the limit reads as
    // "more than 100000 items".
    if (count > kItemCountLimit)
        return QStringLiteral("more than %1 items").arg(kItemCountLimit);
    return count == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(count);
}

}  // namespace

ShellInfoTip::ShellInfoTip(QByteArray path, QString typeName)
    : m_path(std::move(path)), m_typeName(std::move(typeName))
{
}

qint64 ShellInfoTip::countItems(const QByteArray& folder, qint64 limit)
{
    DirectoryReader dir(folder);
    if (!dir.isOpen())
        return -1;
    qint64 count = 0;
    while (dir.next()) {
        // Counting stops at the first entry past the limit: a folder with 150000 entries yields
        // 100001.
        if (++count > limit)
            break;
    }
    return count;
}

int ShellInfoTip::infoTip(std::uint32_t flags, QString& result)
{
    result.clear();
    struct stat own;
    if (const int error = posix::statPath(m_path, own, false))
        return error;
    // A link shows what it leads to; a dangling one shows itself.
    struct stat st = own;
    const bool link = S_ISLNK(own.st_mode);
    if (link)
        posix::statPath(m_path, st, true);
    const bool folder = S_ISDIR(st.st_mode);

    QStringList lines;
    if (!m_typeName.isEmpty())
        lines << QStringLiteral("Type: ") + m_typeName;
    if (!folder)
        lines << QStringLiteral("Size: ") + formatByteSize(qint64(st.st_size));
    lines << QStringLiteral("Date modified: ") + dateText(modifiedOf(st));
    if (link) {
        char target[PATH_MAX];
        // readlink adds no terminating NUL, so its returned length goes along with the buffer.
        // Paths of PATH_MAX bytes or more are not read.
        const ssize_t size = m_path.size() < PATH_MAX ? ::readlink(m_path.constData(), target, sizeof target) : -1;
        if (size > 0)
            lines << QStringLiteral("Link target: ") + decodeFileName(target, size);
    }
    // Counting reads the whole folder, so it is done only when the caller accepts slow tips; an
    // unreadable folder just leaves the line out.
    if (folder && (flags & QITIPF_USESLOWTIP)) {
        const qint64 count = countItems(m_path, kItemCountLimit);
        if (count >= 0)
            lines << QStringLiteral("Contains: ") + itemsText(count);
    }
    result = lines.join(QLatin1Char('\n'));
    return 0;
}

}  // namespace platform
