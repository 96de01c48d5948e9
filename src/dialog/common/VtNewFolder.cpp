#include "dialog/common/VtNewFolder.h"

#include "dialog/common/VtShellUtils.h"
#include "framework/ErrorBox.h"
#include "shell/NewFolder.h"
#include "shell/PathText.h"

#include <QDir>
#include <QStringList>

#include <cerrno>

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
    QString made;
    const int error = shell::makeNewFolder(parentPath, candidateNames(), made);
    if (error == 0) {
        name = made;
        return true;
    }
    warn(error == EEXIST ? QStringLiteral("New Folder") : made, error);
    return false;
}

}  // namespace dialog
