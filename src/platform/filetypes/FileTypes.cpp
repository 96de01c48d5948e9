#include "platform/filetypes/FileTypes.h"

#include "platform/filetypes/MimeGlobs.h"
#include "platform/posix/FileNameCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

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
    const qsizetype start = fileName.lastIndexOf(u'/') + 1;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > start ? fileName.mid(dot + 1) : QString();
}

FileType unknownType(const QString& fileName)
{
    const QString extension = extensionOf(fileName);
    FileType t;
    t.mimeName = kUnknownMime;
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
    for (const QString& name : {mime.iconName(), mime.genericIconName(), kDocumentIcon}) {
        if (!name.isEmpty() && !icons.contains(name))
            icons.append(name);
    }
    t.iconKey = icons.join(u'|');
    return t;
}

// Which names can be typed by their suffix alone. Almost every glob pattern
// of the MIME database is "*.ext"; for a name that no other pattern can
// match (no literal name such as "Makefile", no prefix such as "README*",
// no "*~") and that is not hidden, the result depends only on the text from
// the name's first dot on, since every ".ext" the name ends with starts at
// one of its dots. Such
// names share one cache entry per suffix; all others are matched in full.
class NameCache {
public:
    static NameCache& instance()
    {
        static NameCache cache;
        return cache;
    }

    FileType typeOf(const QString& fileName)
    {
        const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
        if (isSpecial(name))
            return matched(name);
        const qsizetype dot = name.indexOf(u'.');
        // A name without a dot, or with only a leading one, is typed "File"
        // or by a literal pattern (caught above), whatever its stem.
        const QString key = dot < 0 ? QString() : name.mid(dot);
        {
            std::shared_lock<std::shared_mutex> read(m_lock);
            const auto it = m_bySuffix.constFind(key);
            if (it != m_bySuffix.constEnd())
                return withExtensionText(*it, name);
        }
        const FileType type = matched(name);
        std::unique_lock<std::shared_mutex> write(m_lock);
        m_bySuffix.insert(key, type);
        return type;
    }

    // Type name, icon key and MIME name of a MIME type, made once: the
    // comment alone costs a lookup through the locales on every call.
    FileType typeOfMime(const QMimeType& mime, const QString& fileName)
    {
        if (!mime.isValid() || mime.isDefault())
            return unknownType(fileName);
        {
            std::shared_lock<std::shared_mutex> read(m_lock);
            const auto it = m_byMime.constFind(mime.name());
            if (it != m_byMime.constEnd())
                return *it;
        }
        const FileType type = fromMime(mime, fileName);
        std::unique_lock<std::shared_mutex> write(m_lock);
        m_byMime.insert(mime.name(), type);
        return type;
    }

private:
    NameCache()
    {
        for (const QString& pattern : globPatterns())
            classify(pattern.toLower());
    }

    // The glob patterns of the MIME database, from the globs2 files (a
    // millisecond to read), or through Qt when no such file exists (a tenth
    // of a second).
    static QStringList globPatterns()
    {
        QStringList patterns;
        for (const QByteArray& pattern : mimeGlobPatterns())
            patterns << QString::fromUtf8(pattern);
        if (!patterns.isEmpty())
            return patterns;
        const QMimeDatabase db;
        for (const QMimeType& mime : db.allMimeTypes())
            patterns << mime.globPatterns();
        return patterns;
    }

    void classify(const QString& lower)
    {
        const bool wild = lower.contains(u'?') || lower.contains(u'[');
        const qsizetype stars = lower.count(u'*');
        if (!wild && stars == 1 && lower.startsWith(QStringLiteral("*.")) && !lower.mid(2).contains(u'*'))
            return;  // the common "*.ext": decided by the suffix
        if (!wild && stars == 0)
            m_literals.insert(lower);
        else if (!wild && stars == 1 && lower.startsWith(u'*'))
            m_suffixes.append(lower.mid(1));
        else if (!wild && stars == 1 && lower.endsWith(u'*'))
            m_prefixes.append(lower.left(lower.size() - 1));
        else
            m_others.append({longestLiteral(lower),
                             QRegularExpression(QRegularExpression::wildcardToRegularExpression(lower),
                                                QRegularExpression::CaseInsensitiveOption)});
    }

    // The longest run of plain characters of a wildcard pattern: a name
    // without it cannot match, which saves most regular-expression runs.
    static QString longestLiteral(const QString& pattern)
    {
        QString best, run;
        bool inClass = false;
        for (QChar c : pattern) {
            if (inClass) {
                inClass = c != u']';
                continue;
            }
            if (c == u'*' || c == u'?' || c == u'[') {
                if (run.size() > best.size())
                    best = run;
                run.clear();
                inClass = c == u'[';
                continue;
            }
            run += c;
        }
        return run.size() > best.size() ? run : best;
    }

    bool isSpecial(const QString& name) const
    {
        // Qt matches hidden names (".jpg") differently from "x.jpg".
        if (name.startsWith(u'.'))
            return true;
        const QString lower = name.toLower();
        if (m_literals.contains(lower))
            return true;
        for (const QString& s : m_suffixes)
            if (lower.endsWith(s))
                return true;
        for (const QString& p : m_prefixes)
            if (lower.startsWith(p))
                return true;
        for (const WildPattern& other : m_others)
            if (lower.contains(other.literal) && other.expression.match(lower).hasMatch())
                return true;
        return false;
    }

    FileType matched(const QString& name)
    {
        const QMimeDatabase db;
        return typeOfMime(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension), name);
    }

    // The unknown type's text names the extension of the name at hand.
    static FileType withExtensionText(const FileType& cached, const QString& name)
    {
        return cached.mimeName == kUnknownMime ? unknownType(name) : cached;
    }

    QSet<QString> m_literals;
    QStringList m_suffixes;
    QStringList m_prefixes;
    struct WildPattern {
        QString literal;
        QRegularExpression expression;
    };
    QList<WildPattern> m_others;
    std::shared_mutex m_lock;
    QHash<QString, FileType> m_bySuffix;
    QHash<QString, FileType> m_byMime;
};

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
    return FileTypes::ofName(path);
}

}  // namespace

FileType FileTypes::ofName(const QString& fileName) { return NameCache::instance().typeOf(fileName); }

FileType FileTypes::ofExtension(const QString& extension)
{
    QString name = QStringLiteral("test");
    if (!extension.isEmpty())
        name += extension.startsWith(u'.') ? extension : u'.' + extension;
    return ofName(name);
}

FileType FileTypes::ofNameByExtension(const QString& fileName) { return ofName(fileName); }

FileType FileTypes::ofMimeName(const QString& mimeName, const QString& fileName)
{
    const QMimeDatabase db;
    return NameCache::instance().typeOfMime(db.mimeTypeForName(mimeName), fileName);
}

QString FileTypes::folderIconKey(bool open)
{
    return open ? QStringLiteral("folder-open|folder") : QStringLiteral("folder");
}

FileType FileTypes::folder(bool open)
{
    FileType t = ofMimeName(QStringLiteral("inode/directory"));
    t.iconKey = folderIconKey(open);
    return t;
}

FileType FileTypes::ofFile(const QString& path)
{
    const QByteArray native = encodeFileName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return ofName(path);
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
        return S_ISDIR(st.st_mode) ? folder() : ofSpecialFile(st.st_mode, path);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return ofName(path);
    }
    const QMimeDatabase db;
    return NameCache::instance().typeOfMime(db.mimeTypeForFileNameAndData(path, &file), path);
}

}  // namespace platform
