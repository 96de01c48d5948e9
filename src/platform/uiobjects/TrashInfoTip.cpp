#include "platform/uiobjects/TrashInfoTip.h"

#include "platform/fileops/Trash.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "platform/text/DateText.h"
#include "platform/text/TextServices.h"

#include <QStringList>

#include <sys/stat.h>

namespace platform {

TrashInfoTip::TrashInfoTip(QByteArray entryPath, QString typeName)
    : m_entryPath(std::move(entryPath)), m_typeName(std::move(typeName))
{
}

int TrashInfoTip::infoTip(std::uint32_t, QString& result)
{
    result.clear();
    struct stat st;
    if (const int error = posix::statPath(m_entryPath, st, false))
        return error;
    const TrashEntryInfo info = readTrashInfo(m_entryPath);
    QStringList lines;
    if (!info.originalPath.isEmpty())
        lines << QStringLiteral("Original location: ")
                     + decodeFileName(posix::parentPath(encodeFileName(info.originalPath)));
    if (info.deletionDate.isValid())
        lines << QStringLiteral("Date deleted: ") + dateText(info.deletionDate);
    if (!m_typeName.isEmpty())
        lines << QStringLiteral("Type: ") + m_typeName;
    if (!S_ISDIR(st.st_mode))
        lines << QStringLiteral("Size: ") + formatByteSize(qint64(st.st_size));
    result = lines.join(QLatin1Char('\n'));
    return 0;
}

}  // namespace platform
