/*
 * Ties one file to its entries in the shared thumbnail cache. The constructor stats the file once
 * and keeps its URI, its whole-second modification time and its size. lookup and knownFailure
 * compare these against the text keys of a cached PNG, and write stamps them into every PNG it
 * saves. Entry paths are built from root(), a folder and the MD5 name of the URI, so every method
 * agrees on where an entry lives. Nothing is read or written unless the constructor set
 * m_cacheable.
 */
#include "platform/thumbnails/ThumbnailCache.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/posix/MountTable.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <sys/stat.h>

#include <atomic>

namespace platform {

namespace {

// Read only when a ThumbnailCache is constructed, so switching it off leaves existing objects as
// they were.
std::atomic<bool> g_enabled{true};

// Ascending, so the first match in flavourEdge is the smallest flavour that fits. Each value needs
// a matching case in flavourFolder.
constexpr int kEdges[] = {128, 256, 512, 1024};

const char* kUriKey = "Thumb::URI";
const char* kMTimeKey = "Thumb::MTime";
const char* kSizeKey = "Thumb::Size";
// Holds the ThumbnailError as its integer value, so reordering that enum changes the meaning of
// notes already on disk.
const char* kErrorKey = "X-Vantrel::Error";

// Characters a path may hold unescaped in a file URI, as the desktop's
// library writes them: letters, digits and -._~!$&'()*+,=:@/
bool plainInUri(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case '=': case ':': case '@': case '/':
        return true;
    default:
        return false;
    }
}

// A network or FUSE volume: its files are not cached.
bool onSlowVolume(const QString& path)
{
    const std::shared_ptr<const MountTable> table = MountTable::current();
    const Mount* mount = table ? table->mountOf(path) : nullptr;
    return mount && (mount->isNetwork || mount->fsType.startsWith(QLatin1String("fuse")));
}

}  // namespace

void ThumbnailCache::setEnabled(bool on) { g_enabled = on; }
bool ThumbnailCache::enabled() { return g_enabled; }

QString ThumbnailCache::root()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative or empty XDG_CACHE_HOME is ignored. If HOME is also empty, root() is empty and
    // the constructor caches nothing.
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            return {};
        cache = home + QStringLiteral("/.cache");
    }
    return cache + QStringLiteral("/thumbnails");
}

int ThumbnailCache::flavourEdge(QSize requested)
{
    const int edge = std::max(requested.width(), requested.height());
    // For 200x100 the longest side is 200, which gives 256 (large). A side of 1500 passes every
    // edge and gives 0.
    for (int e : kEdges)
        if (edge <= e)
            return e;
    return 0;
}

QString ThumbnailCache::flavourFolder(int edge)
{
    switch (edge) {
    case 128: return QStringLiteral("normal");
    case 256: return QStringLiteral("large");
    case 512: return QStringLiteral("x-large");
    case 1024: return QStringLiteral("xx-large");
    default: return {};
    }
}

QByteArray ThumbnailCache::fileUri(const QByteArray& rawPath)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray uri("file://");
    uri.reserve(7 + rawPath.size() * 3);
    for (const char ch : rawPath) {
        const auto c = static_cast<unsigned char>(ch);
        if (plainInUri(c)) {
            uri.append(ch);
        } else {
            uri.append('%');
            uri.append(hex[c >> 4]);
            uri.append(hex[c & 15]);
        }
    }
    return uri;
}

QByteArray ThumbnailCache::nameOf(const QByteArray& uri)
{
    return QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
}

ThumbnailCache::ThumbnailCache(const QString& path)
{
    if (!g_enabled || !QDir::isAbsolutePath(path))
        return;
    const QString cacheRoot = root();
    // Files inside the cache itself are refused, so no entry is ever made for a thumbnail.
    if (cacheRoot.isEmpty() || path == cacheRoot || path.startsWith(cacheRoot + QLatin1Char('/')))
        return;
    if (onSlowVolume(path))
        return;
    // The URI is built from the name's raw bytes, so a name that is not UTF-8 hashes from the same
    // bytes it has on disk.
    const QByteArray raw = encodeFileName(path);
    struct stat facts {};
    if (::stat(raw.constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return;
    m_uri = fileUri(raw);
    // Only whole seconds are kept, which is why settled() waits two seconds before storing.
    m_mtime = facts.st_mtim.tv_sec;
    m_size = facts.st_size;
    m_cacheable = true;
}

QString ThumbnailCache::entryPath(const QString& folder) const
{
    return root() + QLatin1Char('/') + folder + QLatin1Char('/') + QString::fromLatin1(nameOf(m_uri));
}

bool ThumbnailCache::matches(const QImage& image) const
{
    // m_uri is pure ASCII after percent-encoding, so its round trip through QString in write() and
    // back here is exact.
    if (image.text(QString::fromLatin1(kUriKey)).toUtf8() != m_uri)
        return false;
    bool ok = false;
    // A missing or non-numeric MTime fails through ok, not through the comparison.
    if (image.text(QString::fromLatin1(kMTimeKey)).toLongLong(&ok) != m_mtime || !ok)
        return false;
    // Optional in the standard; when present it must agree.
    const QString size = image.text(QString::fromLatin1(kSizeKey));
    return size.isEmpty() || size.toLongLong() == m_size;
}

bool ThumbnailCache::settled() const
{
    // With an mtime of 100, a current time of 101 gives 1 and is not settled, while 102 is. An
    // mtime in the future is never settled.
    return QDateTime::currentSecsSinceEpoch() - m_mtime >= 2;
}

QImage ThumbnailCache::lookup(QSize requested) const
{
    const QString folder = flavourFolder(flavourEdge(requested));
    if (!m_cacheable || folder.isEmpty())
        return {};
    QImageReader reader(entryPath(folder), "png");
    QImage image;
    if (!reader.read(&image) || !matches(image))
        return {};
    return image;
}

ThumbnailError ThumbnailCache::knownFailure() const
{
    if (!m_cacheable)
        return ThumbnailError::None;
    QImageReader reader(entryPath(QStringLiteral("fail/vantrelfd")), "png");
    QImage note;
    if (!reader.read(&note) || !matches(note))
        return ThumbnailError::None;
    const int why = note.text(QString::fromLatin1(kErrorKey)).toInt();
    // Any value outside None..Locked reads as Corrupt, including an unreadable key that parses to
    // 0, so a matching note always reports some failure. This relies on Locked being the last
    // enumerator.
    if (why <= int(ThumbnailError::None) || why > int(ThumbnailError::Locked))
        return ThumbnailError::Corrupt;
    return ThumbnailError(why);
}

void ThumbnailCache::write(const QString& folder, QImage image) const
{
    const QString dir = root() + QLatin1Char('/') + folder;
    // The cache holds pictures of private files: only the user reads it.
    if (!QDir().mkpath(dir))
        return;
    QFile::setPermissions(root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The image is taken by value, so these keys go on this copy only, and they overwrite any keys
    // the caller set.
    image.setText(QString::fromLatin1(kUriKey), QString::fromUtf8(m_uri));
    image.setText(QString::fromLatin1(kMTimeKey), QString::number(m_mtime));
    image.setText(QString::fromLatin1(kSizeKey), QString::number(m_size));
    image.setText(QStringLiteral("Software"), QStringLiteral("vantrelfd"));
    // Written under a temporary name and renamed, so a reader never sees
    // half a file.
    QSaveFile file(entryPath(folder));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QImageWriter writer(&file, "png");
    // Only a fully written PNG is committed; otherwise QSaveFile discards its temporary file.
    if (writer.write(image))
        file.commit();
}

void ThumbnailCache::store(QSize requested, const QImage& thumbnail) const
{
    const QString folder = flavourFolder(flavourEdge(requested));
    if (!m_cacheable || folder.isEmpty() || thumbnail.isNull() || !settled())
        return;
    write(folder, thumbnail);
}

void ThumbnailCache::storeFailure(ThumbnailError why) const
{
    if (!m_cacheable || !settled())
        return;
    // The note is a 1x1 transparent PNG: only its error key and the matching keys carry meaning.
    QImage note(1, 1, QImage::Format_ARGB32);
    note.fill(Qt::transparent);
    note.setText(QString::fromLatin1(kErrorKey), QString::number(int(why)));
    write(QStringLiteral("fail/vantrelfd"), note);
}

}  // namespace platform
