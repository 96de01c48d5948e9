/*
 * Text helpers for a file name box. They split typed text into names, resolve a name to an
 * absolute path against a current folder or the home folder, and reject control characters. They
 * also split a path into its folder, name and extension. Paths are handled purely as text with '/'
 * separators.
 */
#include "dialog/common/VtFileNameRules.h"

#include <QDir>

namespace dialog {

namespace {

QString trimmedName(const QString& name)
{
    int end = name.size();
    // Strips only trailing characters with codes of 32 or less; leading ones stay.
    while (end > 0 && name.at(end - 1).unicode() <= 32)
        --end;
    return name.left(end);
}

void addName(QStringList& names, const QString& name)
{
    const QString trimmed = trimmedName(name);
    // Names that are empty after trimming are dropped.
    if (!trimmed.isEmpty())
        names << trimmed;
}

// Applies the segments of `relative` to the absolute folder `base`.
QString walk(QString base, const QString& relative)
{
    // For example, walk("/home/a", "../b/./c") goes from [home,a] to [home], then [home,b], then
    // [home,b,c], giving "/home/b/c". A ".." at the root stays at the root, and an empty result is
    // "/".
    QStringList parts = base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& segment : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << segment;
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

}  // namespace

QStringList ParseQuotedNames(const QString& text)
{
    enum State { Between, Unquoted, Quoted } state = Between;
    QStringList names;
    QString name;
    for (const QChar c : text) {
        switch (state) {
        case Between:
            if (c == QLatin1Char('"')) {
                state = Quoted;
            } else if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) {
                name = c;
                state = Unquoted;
            }
            break;
        case Unquoted:
        case Quoted:
            if (c == QLatin1Char('"')) {
                addName(names, name);
                name.clear();
                // A quote inside an unquoted name opens the next, quoted one.
                state = state == Unquoted ? Quoted : Between;
            } else {
                name += c;
            }
            break;
        }
    }
    // A name left open at the end, quoted or not, is still added.
    addName(names, name);
    return names;
}

QString ResolvePath(const QString& current, const QString& name)
{
    if (name.isEmpty())
        return {};
    // An absolute name ignores the current folder.
    if (name.startsWith(QLatin1Char('/')))
        return walk(QString(), name);
    // Only "~" and "~/…" resolve from home; "~user" is treated as an ordinary relative name.
    if (name == QLatin1String("~") || name.startsWith(QLatin1String("~/")))
        return walk(QDir::homePath(), name.mid(1));
    return walk(current, name);
}

bool IsValidFileNameText(const QString& text)
{
    for (const QChar c : text) {
        // Rejects codes below 32 and DEL; every other character is accepted, including '/'.
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    return true;
}

QString FolderPart(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // The folder part keeps its trailing slash; a path with no slash has an empty folder part.
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString NamePart(const QString& path)
{
    // With no slash, lastIndexOf gives -1, so the whole text is the name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ExtensionOf(const QString& path)
{
    const QString name = NamePart(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension includes its dot, and only the last one counts: "a.tar.gz" gives ".gz". A dot
    // at position 0, as in ".profile", is not an extension.
    return dot > 0 ? name.mid(dot) : QString();
}

bool HasWildcard(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

}  // namespace dialog
