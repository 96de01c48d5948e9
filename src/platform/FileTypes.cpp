/*
 * Works out a file's type from its name, its extension, a MIME name or its contents: the MIME
 * name, a capitalised type name, and an icon key of '|'-joined icon names tried in order. ofFile
 * lstats the path first. Folders, links that cannot be followed and special files get fixed types,
 * and only regular files are opened and sniffed by name and data. Invalid or default MIME types
 * fall back to an octet-stream type named after the extension. ofExtension shares one cache of
 * results by extension across threads, guarded by a reader-writer lock.
 */
#include "platform/FileTypes.h"

#include "platform/FileNameCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

#include <mutex>
#include <shared_mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kUnknownMime = QStringLiteral("application/octet-stream");
// Adwaita and most themes draw an unknown document as a blank page.
const QString kDocumentIcon = QStringLiteral("text-x-generic");

QString capitalised(QString text)
{
    text = text.trimmed();
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Extension as the unknown type names it: the text after the last dot of the
// name, if that dot is not the first character.
QString extensionOf(const QString& fileName)
{
    // Searching starts after the last slash, so a dot in a folder name or a leading dot is
    // ignored: "x.tar.gz" gives "gz", while "a/.bashrc" gives an empty extension (start 2, dot 2).
    const qsizetype start = fileName.lastIndexOf(u'/') + 1;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > start ? fileName.mid(dot + 1) : QString();
}

FileType unknownType(const QString& fileName)
{
    const QString extension = extensionOf(fileName);
    FileType t;
    t.mimeName = kUnknownMime;
    // For example, "report.xyz" is named "XYZ File", and a name without an extension is named
    // "File".
    t.typeName = extension.isEmpty() ? QStringLiteral("File") : extension.toUpper() + QStringLiteral(" File");
    t.iconKey = QStringLiteral("application-octet-stream|") + kDocumentIcon;
    return t;
}

FileType fromMime(const QMimeType& mime, const QString& fileName)
{
    if (!mime.isValid() || mime.isDefault())
        return unknownType(fileName);
    FileType t;
    t.mimeName = mime.name();
    t.typeName = capitalised(mime.comment());
    if (t.typeName.isEmpty())
        t.typeName = t.mimeName;
    QStringList icons;
    // Icons are kept in order with duplicates dropped, ending with the blank page: for example
    // "image-png|image-x-generic|text-x-generic".
    for (const QString& name : {mime.iconName(), mime.genericIconName(), kDocumentIcon}) {
        if (!name.isEmpty() && !icons.contains(name))
            icons.append(name);
    }
    t.iconKey = icons.join(u'|');
    return t;
}

FileType ofSpecialFile(mode_t mode, const QString& path)
{
    if (S_ISFIFO(mode))
        return FileTypes::ofMimeName(QStringLiteral("inode/fifo"), path);
    if (S_ISSOCK(mode))
        return FileTypes::ofMimeName(QStringLiteral("inode/socket"), path);
    if (S_ISCHR(mode))
        return FileTypes::ofMimeName(QStringLiteral("inode/chardevice"), path);
    if (S_ISBLK(mode))
        return FileTypes::ofMimeName(QStringLiteral("inode/blockdevice"), path);
    // Any other mode falls back to the name alone.
    return FileTypes::ofName(path);
}

}  // namespace

FileType FileTypes::ofName(const QString& fileName)
{
    const QMimeDatabase db;
    return fromMime(db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension), fileName);
}

FileType FileTypes::ofExtension(const QString& extension)
{
    // Listings ask for the same few extensions thousands of times; the MIME
    // lookup and its comment cost microseconds each.
    constexpr qsizetype kMaxRemembered = 4096;
    static std::shared_mutex lock;
    static QHash<QString, FileType> remembered;
    {
        std::shared_lock reading(lock);
        const auto found = remembered.constFind(extension);
        if (found != remembered.constEnd())
            return *found;
    }
    // The lookup uses the dummy name "test.<ext>" so only the extension matters. "png" and ".png"
    // both become "test.png" but are cached under separate keys.
    QString name = QStringLiteral("test");
    if (!extension.isEmpty())
        name += extension.startsWith(u'.') ? extension : u'.' + extension;
    FileType type = ofName(name);
    std::unique_lock writing(lock);
    // The cache is bounded by clearing it wholesale at 4096 entries. Another thread may have
    // inserted the same key between the two locks; insert then overwrites it with an equal result.
    if (remembered.size() >= kMaxRemembered)
        remembered.clear();
    remembered.insert(extension, type);
    return type;
}

FileType FileTypes::ofNameByExtension(const QString& fileName)
{
    const QString extension = extensionOf(fileName);
    // Names without an extension bypass the cache.
    return extension.isEmpty() ? ofName(fileName) : ofExtension(extension);
}

FileType FileTypes::ofMimeName(const QString& mimeName, const QString& fileName)
{
    const QMimeDatabase db;
    return fromMime(db.mimeTypeForName(mimeName), fileName);
}

QString FileTypes::folderIconKey(bool open)
{
    return open ? QStringLiteral("folder-open|folder") : QStringLiteral("folder");
}

FileType FileTypes::folder(bool open)
{
    FileType t = ofMimeName(QStringLiteral("inode/directory"));
    // The MIME icon names are replaced by the themed folder names, so an open folder tries
    // "folder-open" before "folder".
    t.iconKey = folderIconKey(open);
    return t;
}

FileType FileTypes::ofFile(const QString& path)
{
    const QByteArray native = encodeFileName(path);
    struct stat st {};
    // A failed lstat (missing file, no permission) leaves only the name to judge by.
    if (::lstat(native.constData(), &st) != 0)
        return ofName(path);
    // A link is followed with stat. A dangling link gets the symlink type; otherwise st now
    // describes the target.
    if (S_ISLNK(st.st_mode) && ::stat(native.constData(), &st) != 0)
        return ofMimeName(QStringLiteral("inode/symlink"), path);
    if (S_ISDIR(st.st_mode))
        return folder();
    if (!S_ISREG(st.st_mode))
        return ofSpecialFile(st.st_mode, path);

    // Opened without blocking and checked again on the open descriptor: the
    // name may have been replaced by a FIFO since the stat, and opening a
    // FIFO for reading would wait for a writer forever.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return ofName(path);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // If fstat failed, st still holds the earlier regular-file mode, so ofSpecialFile falls
        // back to the name.
        return S_ISDIR(st.st_mode) ? folder() : ofSpecialFile(st.st_mode, path);
    }
    QFile file;
    // Once open succeeds, QFile owns fd and closes it on destruction; only on failure is it closed
    // here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return ofName(path);
    }
    const QMimeDatabase db;
    // Content sniffing weighs the name together with the data read from the open descriptor.
    return fromMime(db.mimeTypeForFileNameAndData(path, &file), path);
}

}  // namespace platform
