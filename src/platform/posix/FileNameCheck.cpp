/*
 * Checks a proposed name against the rules Linux itself enforces, returning the first problem
 * found as a sentence or an empty string.
 */
#include "platform/posix/FileNameCheck.h"

#include "platform/posix/FileNameCodec.h"

#include <climits>

namespace platform {

QString fileNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("A name cannot be empty.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("\"%1\" cannot be used as a name.").arg(name);
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("A name cannot contain \"/\".");
    if (name.contains(QChar(0)))
        return QStringLiteral("A name cannot contain a null character.");
    // Counted after encoding: 128 copies of "é" are 256 bytes, too long though only 128
    // characters.
    const qsizetype bytes = encodeFileName(name).size();
    if (bytes > NAME_MAX)
        return QStringLiteral("The name is too long (%1 bytes; at most %2).").arg(bytes).arg(NAME_MAX);
    return {};
}

}  // namespace platform
