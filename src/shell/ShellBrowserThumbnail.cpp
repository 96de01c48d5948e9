// Thumbnails of the current object.
//
// The "image factory" of an object is the thumbnail service over its file
// path (platform::makeThumbnail, safe on any thread). It makes thumbnails
// only: the icon of an object without one is drawn by the last step, centred
// in the requested size.
//
// Icons are pictures of the icon store, which renders them on the
// user-interface thread only (QIcon and QPixmap live there). A browser on a
// worker thread gets its icon through the framework's hand-off: the picture is
// drawn on the user-interface thread into a QImage and handed back. Without a
// running application (no user-interface thread to ask) there is no icon.
#include "shell/ShellBrowser.h"

#include "framework/Handoff.h"
#include "platform/base/UiThread.h"
#include "platform/filetypes/IconStore.h"
#include "platform/thumbnails/Thumbnailer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPainter>

#include <cmath>

namespace shell {

Q_LOGGING_CATEGORY(lcShellBrowserThumbnail, "vantrel.shellbrowser.thumbnail", QtWarningMsg)

namespace {

constexpr int kDefaultThumbnailSize = 200;

void debugOutput(const char* text)
{
    qCDebug(lcShellBrowserThumbnail, "TShellBrowser.GetThumbnailBitmap: %s", text);
}

int roundHalfEven(double value)
{
    // The default floating-point rounding mode rounds ties to even.
    return int(std::nearbyint(value));
}

// The large icon of an index centred in a transparent image of `size`.
// User-interface thread only.
QImage drawIconCentred(int iconIndex, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QPixmap pixmap = platform::IconStore::instance().pixmap(iconIndex, platform::IconStore::kLargeSize);
    if (pixmap.isNull())
        return {};
    QPainter painter(&image);
    painter.drawPixmap((size.width() - pixmap.width()) / 2, (size.height() - pixmap.height()) / 2, pixmap);
    return image;
}

}  // namespace

QSize ThumbnailAspectCorrection(QSize requested, QSize current, QSize delivered)
{
    if (requested.height() * 1.01 < delivered.height())
        return {roundHalfEven(double(requested.width()) * requested.height() / delivered.height()),
                current.height()};
    if (requested.width() * 1.01 < delivered.width())
        return {current.width(),
                roundHalfEven(double(requested.height()) * requested.width() / delivered.width())};
    return {};
}

QImage TShellBrowser::iconImage(QSize size)
{
    const int index = SmallIconIndex();
    if (index < 0 || size.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QImage image;
    if (platform::onUserInterfaceThread(platform::UiThreadUse::Windows))
        image = drawIconCentred(index, size);
    else
        framework::synchronize([&image, index, size] { image = drawIconCentred(index, size); });
    return image;
}

QImage TShellBrowser::imageFromFactory(const QString& path, QSize size)
{
    return platform::makeThumbnail(path, size);
}

QImage TShellBrowser::GetThumbnailBitmap(int width, int height, bool iconFallback)
{
    QSize requested(width, height);
    if (width <= 0 || height <= 0)
        requested = QSize(kDefaultThumbnailSize, kDefaultThumbnailSize);
    QSize size = requested;
    QImage bitmap;
    bool providerAsked = false;
    const TThumbnailProvider provider = ThumbnailProvider();
    auto askProvider = [&] {
        providerAsked = true;
        QImage made;
        if (provider.callback && provider.callback(provider.userValue, ObjectPath(), size.width(), size.height(), made))
            bitmap = made;
    };

    // Only objects of the file system have an image factory: virtual
    // objects (Computer, Trash) get their icon from the fallback.
    if (!ObjectAbsoluteIDList()) {
        debugOutput("SHCreateItemFromIDList failed");
    } else if (const QString path = ObjectPath(); path.isEmpty() || !m_objectList) {
        debugOutput("Couldn't get IShellItemImageFactory interface");
    } else {
        bool fromFactory = true;
        bitmap = imageFromFactory(path, size);
        if (bitmap.isNull()) {
            if (provider.callback)
                askProvider();
            fromFactory = false;
            if (bitmap.isNull() && iconFallback) {
                const int side = std::min(size.width(), size.height());
                size = QSize(side, side);
                bitmap = imageFromFactory(path, size);
                fromFactory = !bitmap.isNull();
                if (bitmap.isNull())
                    debugOutput("IShellItemImageFactory.GetImage failed");
            }
        }
        if (fromFactory && !bitmap.isNull()) {
            const QSize corrected = ThumbnailAspectCorrection(requested, size, bitmap.size());
            if (corrected.isValid()) {
                const QImage again = imageFromFactory(path, corrected);
                if (!again.isNull())
                    bitmap = again;
            }
        }
    }
    if (bitmap.isNull() && provider.callback && !providerAsked)
        askProvider();
    if (bitmap.isNull() && iconFallback)
        bitmap = iconImage(requested);
    return bitmap;
}

}  // namespace shell
