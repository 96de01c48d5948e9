/*
 * Builds the info tip of one Trash entry as newline-joined lines, each present only when its fact
 * is known: original folder, deletion date, type and file size. Entries on slow volumes use the
 * facts their volume's background read cached. Local entries are stat'ed and their info file read.
 */
#include "platform/uiobjects/TrashInfoTip.h"

#include "platform/fileops/SlowVolumeTrash.h"
#include "platform/fileops/Trash.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/MountTable.h"
#include "platform/posix/PosixPath.h"
#include "platform/text/DateText.h"
#include "platform/text/TextServices.h"

#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace platform {

TrashInfoTip::TrashInfoTip(QByteArray entryPath, QString typeName)
    : m_entryPath(std::move(entryPath)), m_typeName(std::move(typeName))
{
}

int TrashInfoTip::infoTip(std::uint32_t, QString& result)
{
    result.clear();
    // An entry on a slow volume is described by what its volume's
    // background read saw, never by a stat that may wait on the server.
    SlowTrashEntry facts;
    TrashEntryInfo info;
    if (!MountTable::slowVolumeOf(decodeFileName(m_entryPath)).isEmpty()) {
        // If the entry is not in that cache, the tip fails with ENOENT rather than reaching the
        // server.
        if (!SlowVolumeTrash::instance().find(m_entryPath, facts))
            return ENOENT;
        info = facts.info();
    } else {
        struct stat st;
        if (const int error = posix::statPath(m_entryPath, st, false))
            return error;
        facts.isFolder = S_ISDIR(st.st_mode);
        facts.size = qint64(st.st_size);
        info = readTrashInfo(m_entryPath);
    }
    QStringList lines;
    if (!info.originalPath.isEmpty())
        lines << QStringLiteral("Original location: ")
                     + decodeFileName(posix::parentPath(encodeFileName(info.originalPath)));
    if (info.deletionDate.isValid())
        lines << QStringLiteral("Date deleted: ") + dateText(info.deletionDate);
    if (!m_typeName.isEmpty())
        lines << QStringLiteral("Type: ") + m_typeName;
    // A negative size gets no Size line, and folders never get one.
    if (!facts.isFolder && facts.size >= 0)
        lines << QStringLiteral("Size: ") + formatByteSize(facts.size);
    result = lines.join(QLatin1Char('\n'));
    return 0;
}

}  // namespace platform
