#include "shell/Shortcuts.h"

#include "framework/Exceptions.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "shell/FileFacts.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

QString ResolveShortcut(const QString& linkPath)
{
    if (linkPath.isEmpty())
        return {};
    QByteArray link = platform::encodeFileName(linkPath);
    while (link.size() > 1 && link.endsWith('/'))
        link.chop(1);
    struct stat st {};
    if (platform::posix::statPath(link, st, false) != 0 || !S_ISLNK(st.st_mode))
        return {};
    // realpath follows the chain as the kernel does (".." after a linked
    // folder included) and fails for a dangling link and for a loop. It
    // allocates the result, so no length limit of ours applies.
    char* resolved = ::realpath(link.constData(), nullptr);
    if (!resolved)
        return {};
    const QString target = platform::decodeFileName(QByteArray(resolved));
    ::free(resolved);
    return target;
}

QString ResolveLinkTarget(const QString& linkPath)
{
    QString target = ResolveShortcut(linkPath);
    FixProgramFilesPath(target);
    return target;
}

void FixProgramFilesPath(QString& path)
{
    if (!RunningUnderWow64())
        return;
    (void)path;
}

bool CreateShortcutWizard(const QString& folder)
{
    if (folder.isEmpty())
        throw framework::EPropertyError(QStringLiteral("pShortcutPath is empty"));
    return false;
}

}  // namespace shell
