/*
 * Answers questions about the shape of POSIX paths. Drive roots and network paths are looked up in
 * the current mount table through MountTable::current() and mountOf. The other tests work on the
 * text alone: exact comparison for which object is meant, and ASCII case folding for extensions
 * and text prefixes. The private withoutTrailingSlash drops one trailing '/', while the public
 * WithoutTrailingSlash drops all of them.
 */
#include "shell/PathShape.h"

#include "platform/posix/MountTable.h"

namespace shell {

namespace {

// Drops exactly one trailing '/' and keeps "/" whole, so "/a//" becomes "/a/".
QString withoutTrailingSlash(const QString& path)
{
    if (path.size() > 1 && path.endsWith(u'/'))
        return path.left(path.size() - 1);
    return path;
}

// Case folding of ASCII letters only, as the shell's text tests do.
char16_t foldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Takes the dot and what follows it in the last name: "/x/arc.tar.gz" gives ".gz". For
// "/x/.bashrc" the dot sits at slash+1, so the result is empty. For "/x.d/file" the dot lies
// before the slash, so the result is empty too.
QString extensionOf(const QString& path)
{
    const QString trimmed = withoutTrailingSlash(path);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    const qsizetype dot = trimmed.lastIndexOf(u'.');
    // A dot that starts the name makes it hidden, not typed.
    if (dot <= slash + 1)
        return {};
    return trimmed.mid(dot);
}

}  // namespace

// Example: "/mnt/usb/" is trimmed to "/mnt/usb" and is a root only when the mount holding it has
// exactly that mount point. "/mnt/usb/x" finds the same mount, but the text differs, so it is not
// a root.
bool IsDriveRoot(const QString& path)
{
    if (!path.startsWith(u'/'))
        return false;
    const QString trimmed = withoutTrailingSlash(path);
    if (trimmed == u"/")
        return true;
    if (trimmed.endsWith(u'/'))
        return false;  // "//": more than one trailing separator is no root text
    const auto table = platform::MountTable::current();
    const platform::Mount* mount = table->mountOf(trimmed);
    return mount && mount->mountPoint == trimmed;
}

bool IsDrivePath(const QString& path) { return path.startsWith(u'/'); }

bool IsUNCPath(const QString&) { return false; }

bool IsAbsolutePath(const QString& path) { return IsDrivePath(path) || IsUNCPath(path); }

bool IsServerPath(const QString&) { return false; }

// The answer comes from the mount-table entry that holds the path. A path that no entry covers
// gives false.
bool IsNetworkPath(const QString& path)
{
    if (IsUNCPath(path))
        return true;
    const auto table = platform::MountTable::current();
    const platform::Mount* mount = table->mountOf(path);
    return mount && mount->isNetwork;
}

// Example: ("/a/B.TXT", "txt") makes wanted ".txt" and actual ".TXT"; the lengths match and the
// folded characters match, so the result is true. An empty ext stays empty and matches only a name
// with no extension.
bool HasExtension(const QString& path, const QString& ext)
{
    QString wanted = ext;
    if (!wanted.isEmpty() && !wanted.startsWith(u'.'))
        wanted.prepend(u'.');
    const QString actual = extensionOf(path);
    if (actual.size() != wanted.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (foldAscii(actual[i].unicode()) != foldAscii(wanted[i].unicode()))
            return false;
    }
    return true;
}

bool SamePath(const QString& a, const QString& b) { return withoutTrailingSlash(a) == withoutTrailingSlash(b); }

// Only the first b.size() characters of a are compared, so an empty b matches any a.
bool StartsWithText(const QString& a, const QString& b)
{
    if (b.size() > a.size())
        return false;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (foldAscii(a[i].unicode()) != foldAscii(b[i].unicode()))
            return false;
    }
    return true;
}

// Example: folder "/data" and path "/data/x" give prefix "/data/" and probe "/data/x/", so the
// result is true. Folder "/data/" with path "/data" fails through SamePath.
bool IsInsideFolder(const QString& folder, const QString& path)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString probe = path.endsWith(u'/') ? path : path + u'/';
    return probe.startsWith(prefix) && !SamePath(path, folder);
}

bool IsDotEntry(const QString& name) { return name == u"." || name == u".."; }

// Drops every trailing '/': "/a///" becomes "/a" and "///" becomes "/".
QString WithoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Example: "/a/b/" becomes "/a/b", the last slash is at 2, and the result is "/a". For "/a" the
// slash is at 0, and for a bare name there is none (-1); both give "/".
QString ParentFolderOf(const QString& path)
{
    const QString whole = WithoutTrailingSlash(path);
    const qsizetype slash = whole.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : whole.left(slash);
}

// INVALID_FILE_ATTRIBUTES has every bit set, so it must be ruled out first or the reparse bit
// would read as set.
bool IsReparsePoint(std::uint32_t attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace shell
