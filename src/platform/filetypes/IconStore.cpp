/*
 * Gives each icon key a stable index and draws its pictures on demand. indexOf registers keys
 * under a shared lock that becomes exclusive only for inserts, and keyOf reads them back. On the
 * user-interface thread, pixmap resolves a key through the icon theme, fits it to an exact square
 * or draws a plain page or folder, and caches the result per index and size. image copies those
 * pixmaps into a mutex-guarded cache so other threads can read pictures made earlier.
 * ensureIconTheme runs once, before the first picture is drawn.
 */
#include "platform/filetypes/IconStore.h"

#include "platform/base/UiThread.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <mutex>

namespace platform {

namespace {

const QString kOverlayPrefix = QStringLiteral("overlay:");
const QString kFallbackTheme = QStringLiteral("Adwaita");

QIcon themeIconOf(const QString& chain)
{
    // Names are tried in the order the key lists them, and the first non-null theme icon wins;
    // when none is found the null icon makes render draw the fallback.
    for (const QString& name : chain.split(u'|', Qt::SkipEmptyParts)) {
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return {};
}

// Fits a theme picture into an exact size x size square: themes may lack the
// size, and Qt never scales a picture up on its own.
QPixmap fitted(const QPixmap& source, int size)
{
    if (source.isNull())
        return {};
    QPixmap scaled = source;
    // Scaling happens only when neither side already equals `size`: a 22x22 picture at size 16
    // becomes 16x16, while a 16x12 one is kept as it is and padded below.
    if (scaled.width() != size && scaled.height() != size)
        scaled = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (scaled.width() == size && scaled.height() == size)
        return scaled;
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // Centres a smaller picture: a 16x12 picture in a 16 square is drawn at (0, 2).
    p.drawPixmap((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    return out;
}

// Last resort when no installed theme has any name of a key, so that an
// index never shows as empty space.
QPixmap drawnFallback(const QString& key, int size)
{
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A key gets the folder shape when any of its names is exactly "folder", so
    // "folder-open|folder" is drawn as a folder.
    const bool isFolder = key.split(u'|').contains(QStringLiteral("folder"));
    if (isFolder) {
        QPainterPath path;
        path.moveTo(s * 0.06, s * 0.22);
        path.lineTo(s * 0.40, s * 0.22);
        path.lineTo(s * 0.48, s * 0.32);
        path.lineTo(s * 0.94, s * 0.32);
        path.lineTo(s * 0.94, s * 0.86);
        path.lineTo(s * 0.06, s * 0.86);
        path.closeSubpath();
        // The outline widens with size: 1 pixel at 16 and 32, 8 pixels at 256.
        p.setPen(QPen(QColor(0x8a, 0x6d, 0x1f), qMax(1.0, s / 32)));
        p.setBrush(QColor(0xf2, 0xc9, 0x4c));
        p.drawPath(path);
    } else {
        QPainterPath path;
        path.moveTo(s * 0.20, s * 0.06);
        path.lineTo(s * 0.62, s * 0.06);
        path.lineTo(s * 0.82, s * 0.26);
        path.lineTo(s * 0.82, s * 0.94);
        path.lineTo(s * 0.20, s * 0.94);
        path.closeSubpath();
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), qMax(1.0, s / 32)));
        p.setBrush(Qt::white);
        p.drawPath(path);
    }
    return out;
}

}  // namespace

IconStore& IconStore::instance()
{
    static IconStore store;
    return store;
}

IconStore::IconStore()
{
    // These four registrations must come first and in this order: they produce indexes 0 to 3,
    // which the header's kDocumentIndex to kLinkOverlayIndex rely on.
    indexOf(QStringLiteral("text-x-generic"));
    indexOf(QStringLiteral("folder"));
    indexOf(QStringLiteral("folder-open|folder"));
    overlayIndexOf(QStringLiteral("emblem-symbolic-link"));
}

int IconStore::indexOf(const QString& iconKey)
{
    if (iconKey.isEmpty())
        return -1;
    {
        std::shared_lock<std::shared_mutex> read(m_lock);
        const auto it = m_indexes.constFind(iconKey);
        if (it != m_indexes.constEnd())
            return *it;
    }
    std::unique_lock<std::shared_mutex> write(m_lock);
    const auto it = m_indexes.constFind(iconKey);
    if (it != m_indexes.constEnd())
        return *it;  // another thread registered it meanwhile
    // An index is the key's position in m_keys, so keyOf is a plain vector lookup; nothing is ever
    // removed, so an index keeps its key.
    const int index = int(m_keys.size());
    m_keys.push_back(iconKey);
    m_indexes.insert(iconKey, index);
    return index;
}

int IconStore::overlayIndexOf(const QString& emblemKey)
{
    // The prefix gives an emblem its own index, apart from the same name used as a normal icon.
    return emblemKey.isEmpty() ? -1 : indexOf(kOverlayPrefix + emblemKey);
}

QString IconStore::keyOf(int index) const
{
    std::shared_lock<std::shared_mutex> read(m_lock);
    // Negative or past-the-end indexes give an empty key, which pixmap treats as unknown.
    if (index < 0 || size_t(index) >= m_keys.size())
        return {};
    return m_keys[size_t(index)];
}

bool IconStore::isOverlay(int index) const { return keyOf(index).startsWith(kOverlayPrefix); }

int IconStore::count() const
{
    std::shared_lock<std::shared_mutex> read(m_lock);
    return int(m_keys.size());
}

void IconStore::ensureIconTheme()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& system : {QStringLiteral("/usr/share/icons"), QStringLiteral("/usr/local/share/icons")}) {
            if (!paths.contains(system) && QFileInfo(system).isDir())
                paths.append(system);
        }
        QIcon::setThemeSearchPaths(paths);
        bool haveFallback = false;
        for (const QString& path : paths) {
            if (QFileInfo::exists(QDir(path).filePath(kFallbackTheme + QStringLiteral("/index.theme"))))
                haveFallback = true;
        }
        // Without an installed Adwaita, only the search paths change and the theme names are left
        // as they were.
        if (!haveFallback)
            return;
        const QString theme = QIcon::themeName();
        // A theme the user chose is kept, and Adwaita then serves only as the fallback.
        if (theme.isEmpty() || theme == u"hicolor")
            QIcon::setThemeName(kFallbackTheme);
        QIcon::setFallbackThemeName(kFallbackTheme);
    });
}

QPixmap IconStore::render(const QString& key, int size) const
{
    if (key.startsWith(kOverlayPrefix)) {
        const QString emblemKey = key.mid(kOverlayPrefix.size());
        // The emblem is half the icon size with a floor of 8 (16 gives 8, 256 gives 128) and sits
        // in the lower left corner at (0, size - emblemSize).
        const int emblemSize = qMax(8, size / 2);
        QPixmap emblem = fitted(themeIconOf(emblemKey).pixmap(emblemSize, emblemSize), emblemSize);
        QPixmap out(size, size);
        out.fill(Qt::transparent);
        if (!emblem.isNull()) {
            QPainter p(&out);
            p.drawPixmap(0, size - emblemSize, emblem);
        }
        return out;
    }
    QPixmap themed = fitted(themeIconOf(key).pixmap(size, size), size);
    return themed.isNull() ? drawnFallback(key, size) : themed;
}

QPixmap IconStore::pixmap(int index, int size)
{
    if (size <= 0 || !onUserInterfaceThread(UiThreadUse::Windows))
        return {};
    const QString key = keyOf(index);
    if (key.isEmpty())
        return {};
    // Index in the high 32 bits, size in the low: index 3 at size 16 gives 0x0000000300000010.
    const quint64 cacheKey = (quint64(quint32(index)) << 32) | quint32(size);
    const auto it = m_pixmaps.constFind(cacheKey);
    if (it != m_pixmaps.constEnd())
        return *it;
    ensureIconTheme();
    // The connection is made only while the cache is empty, so filling it once adds one handler,
    // which drops the pixmaps when the application object is destroyed.
    if (m_pixmaps.isEmpty()) {
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [this] { m_pixmaps.clear(); });
    }
    QPixmap made = render(key, size);
    m_pixmaps.insert(cacheKey, made);
    return made;
}

QImage IconStore::image(int index, int size)
{
    // The cache is checked before the thread test, so other threads get images already made on the
    // user-interface thread.
    const quint64 cacheKey = (quint64(quint32(index)) << 32) | quint32(size);
    {
        std::lock_guard<std::mutex> guard(m_imageLock);
        const auto it = m_images.constFind(cacheKey);
        if (it != m_images.constEnd())
            return *it;
    }
    if (!onUserInterfaceThread(UiThreadUse::Windows))
        return {};
    const QImage made = pixmap(index, size).toImage();
    // A null result (unknown index, size of zero or less) is not cached, so a later call tries
    // again.
    if (made.isNull())
        return {};
    std::lock_guard<std::mutex> guard(m_imageLock);
    m_images.insert(cacheKey, made);
    return made;
}

QIcon IconStore::icon(int index)
{
    QIcon out;
    // Sizes whose pixmap is null are skipped, so off the user-interface thread the icon comes back
    // empty.
    for (int size : {kSmallSize, kLargeSize, kExtraLargeSize, kJumboSize}) {
        const QPixmap pm = pixmap(index, size);
        if (!pm.isNull())
            out.addPixmap(pm);
    }
    return out;
}

}  // namespace platform
