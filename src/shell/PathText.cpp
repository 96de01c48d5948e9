/*
 * Holds the text helpers of the shell. Natural ordering and size text are passed on to the
 * platform text services. Errno values become messages for the user, with the rename case mapped
 * to specific advice. Path templates are expanded in two passes: environment references ($NAME,
 * ${NAME}) first, then the %DATE%, %TIME% and %MYDOCUMENTS% placeholders. Because of that order, a
 * placeholder that appears inside a variable's value is replaced as well.
 */
#include "shell/PathText.h"

#include "platform/posix/FileNameCheck.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/text/TextServices.h"
#include "shell/ShellFolders.h"

#include <QDateTime>

#include <cerrno>
#include <cstring>

namespace shell {

int CompareNatural(const QString& a, const QString& b) { return platform::compareNatural(a, b); }

QString FormatFileSize(bool inKB, qint64 size)
{
    // The unknown size (-1) and any other negative value are no size at all.
    if (size < 0)
        return {};
    return inKB ? platform::formatKBSize(size) : platform::formatByteSize(size);
}

QString SysErrorText(int code)
{
    char buffer[1024];
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    // The returned pointer is used rather than the buffer. Surrounding blanks and line ends of the
    // system text are trimmed off.
    return QString::fromLocal8Bit(text).trimmed();
}

QString RenameFailureText(const QString& oldName, const QString& newName, int error)
{
    // EEXIST and ENOTEMPTY mean the name is in use. ENAMETOOLONG and EINVAL first ask
    // fileNameProblem. If no rule is broken, ENAMETOOLONG reports the byte length of the encoded
    // name, and EINVAL falls through to the general message.
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
        return QStringLiteral("A file named \"%1\" already exists in this folder.").arg(newName);
    case ENAMETOOLONG:
    case EINVAL:
        // The folder refuses such names without saying which rule they break.
        if (const QString problem = platform::fileNameProblem(newName); !problem.isEmpty())
            return problem;
        if (error == ENAMETOOLONG) {
            // Within the kernel's limit: this file system allows fewer bytes.
            return QStringLiteral("The name is too long for this file system (%1 bytes).")
                .arg(platform::encodeFileName(newName).size());
        }
        break;
    default:
        break;
    }
    // Example: renaming "a.txt" to "b.txt" with EACCES gives "\"a.txt\" cannot be renamed to
    // \"b.txt\": " followed by the system text and a full stop.
    return QStringLiteral("\"%1\" cannot be renamed to \"%2\": %3.").arg(oldName, newName, SysErrorText(error));
}

namespace {

// A name may start only with '_' or an ASCII letter; digits may only follow.
bool isNameStart(QChar c) { return c == u'_' || (c.unicode() < 128 && c.isLetter()); }
bool isNameChar(QChar c) { return isNameStart(c) || (c >= u'0' && c <= u'9'); }

// A '$' at the very end is copied as is. "${X" with no closing '}' copies only the '$' and goes
// on. For "$1" the name is empty, so "$" is copied and the scan resumes at '1'. An unset or
// invalid name copies the whole reference as written, so "${A B}" and "${}" stay in the text.
QString expandEnvironment(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != u'$' || i + 1 >= text.size()) {
            out += text[i++];
            continue;
        }
        qsizetype nameStart, nameEnd, end;
        if (text[i + 1] == u'{') {
            nameStart = i + 2;
            nameEnd = text.indexOf(u'}', nameStart);
            if (nameEnd < 0) {
                out += text[i++];
                continue;
            }
            end = nameEnd + 1;
        } else {
            nameStart = i + 1;
            nameEnd = nameStart;
            if (nameEnd < text.size() && isNameStart(text[nameEnd])) {
                while (nameEnd < text.size() && isNameChar(text[nameEnd]))
                    ++nameEnd;
            }
            end = nameEnd;
        }
        const QString name = text.mid(nameStart, nameEnd - nameStart);
        bool valid = !name.isEmpty() && isNameStart(name[0]);
        for (QChar c : name)
            valid = valid && isNameChar(c);
        // Names that pass the check are ASCII, so toLatin1 loses nothing.
        if (valid && qEnvironmentVariableIsSet(name.toLatin1().constData())) {
            out += qEnvironmentVariable(name.toLatin1().constData());
            i = end;
        } else {
            out += text.mid(i, end - i);
            i = end;
        }
    }
    return out;
}

}  // namespace

// Empty text is returned unchanged. The clock is read once, so %DATE% and %TIME% describe the same
// moment, in the formats yyyy-MM-dd and HH-mm-ss.
QString ExpandPathVariables(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString out = expandEnvironment(text);
    const QDateTime now = QDateTime::currentDateTime();
    out.replace(QStringLiteral("%DATE%"), now.toString(QStringLiteral("yyyy-MM-dd")), Qt::CaseInsensitive);
    out.replace(QStringLiteral("%TIME%"), now.toString(QStringLiteral("HH-mm-ss")), Qt::CaseInsensitive);
    // The Documents folder is looked up only when the placeholder is actually present.
    if (out.contains(QStringLiteral("%MYDOCUMENTS%"), Qt::CaseInsensitive))
        out.replace(QStringLiteral("%MYDOCUMENTS%"), SpecialFolderPath(SF_PERSONAL), Qt::CaseInsensitive);
    return out;
}

}  // namespace shell
