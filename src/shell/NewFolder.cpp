/*
 * Creates a directory with direct mkdir calls under the first name that is free, then announces a
 * MKDIR change for its full path. A mkdir failing with EEXIST is what marks a name as taken.
 */
#include "shell/NewFolder.h"

#include "platform/base/UniqueName.h"
#include "platform/changes/ChangeReport.h"
#include "platform/changes/ChangeService.h"
#include "platform/posix/FileNameCodec.h"

#include <cerrno>
#include <sys/stat.h>

namespace shell {

namespace {

QByteArray folderPrefix(const QString& parent)
{
    // The slash is added only when missing, so "/" stays "/" and "/tmp" becomes "/tmp/".
    QByteArray prefix = platform::encodeFileName(parent);
    if (!prefix.endsWith('/'))
        prefix.append('/');
    return prefix;
}

int tryName(const QByteArray& prefix, const QByteArray& name)
{
    // Mode 0777 is reduced by the process umask. errno is read right after the failed call, before
    // anything else can change it.
    return ::mkdir((prefix + name).constData(), 0777) == 0 ? 0 : errno;
}

void announce(const QByteArray& prefix, const QString& made)
{
    platform::announceChange(platform::shcne::MKDIR, platform::decodeFileName(prefix) + made);
}

}  // namespace

int makeNewFolder(const QString& parent, const QString& base, QString& made)
{
    const QByteArray prefix = folderPrefix(parent);
    QByteArray chosen;
    const int error = platform::makeUnderFreeName(
        platform::encodeFileName(base), [&](const QByteArray& candidate) { return tryName(prefix, candidate); },
        chosen);
    if (error != 0)
        return error;
    made = platform::decodeFileName(chosen);
    announce(prefix, made);
    return 0;
}

int makeNewFolder(const QString& parent, const QStringList& candidates, QString& made)
{
    const QByteArray prefix = folderPrefix(parent);
    for (const QString& candidate : candidates) {
        const int error = tryName(prefix, platform::encodeFileName(candidate));
        // Only EEXIST moves on. Any other errno ends the loop with `made` naming the candidate
        // that failed and no announcement. An empty list returns EEXIST.
        if (error == EEXIST)
            continue;
        made = candidate;
        if (error == 0)
            announce(prefix, made);
        return error;
    }
    return EEXIST;
}

}  // namespace shell
