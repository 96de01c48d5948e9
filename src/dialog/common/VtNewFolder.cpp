#include "dialog/common/VtNewFolder.h"

#include "dialog/common/VtShellUtils.h"
#include "framework/ErrorBox.h"
#include "platform/changes/ChangeReport.h"
#include "platform/changes/ChangeService.h"
#include "platform/posix/FileNameCodec.h"
#include "shell/PathText.h"

#include <QDir>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace dialog {

namespace {

QStringList candidateNames()
{
    const QString base = QStringLiteral("New Folder");
    QStringList names{base};
    for (int i = 2; i <= 50; ++i)
        names << QStringLiteral("%1 (%2)").arg(base).arg(i);
    names << QStringLiteral("fldr");
    for (int i = 2; i <= 50; ++i)
        names << QStringLiteral("fldr%1").arg(i);
    return names;
}

void warn(const QString& name, int error)
{
    framework::showErrorBox(FormatStrPos(QStringLiteral("Unable to create the folder '%2'\n\n%1"),
                                         {shell::SysErrorText(error), name}));
}

}  // namespace

bool CreateNewFolderIn(const QString& parentPath, QString& name)
{
    // A folder without a path is no place on a disk: making the folder in
    // the working directory instead would put it where nobody looks.
    if (parentPath.isEmpty()) {
        warn(QStringLiteral("New Folder"), ENOENT);
        return false;
    }
    const QString& parent = parentPath;
    for (const QString& candidate : candidateNames()) {
        const QString path = AppendCharIfMissing(parent, QLatin1Char('/')) + candidate;
        if (::mkdir(platform::encodeFileName(path).constData(), 0777) == 0) {
            name = candidate;
            // Views of this folder hear of it at once, whatever the watches see.
            platform::announceChange(platform::shcne::MKDIR, path);
            return true;
        }
        const int error = errno;
        if (error != EEXIST) {
            warn(candidate, error);
            return false;
        }
    }
    warn(QStringLiteral("New Folder"), EEXIST);
    return false;
}

}  // namespace dialog
