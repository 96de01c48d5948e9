#pragma once

#include <QHash>
#include <QImage>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <mutex>
#include <shared_mutex>
#include <vector>

// The process-wide store behind the system image lists: an icon key maps to
// a stable index that means the same picture in every size. Keys are theme
// icon names; a key may list fallbacks separated by '|' ("image-jpeg|
// image-x-generic"), and the first name the icon theme has is drawn.
//
// Index lookups are cheap and safe on any thread. Pictures are made only on
// the thread of the application object (QIcon and QPixmap live there), the
// first time a size of an index is asked for, and kept.
namespace platform {

class IconStore {
public:
    // The sizes of the system image lists: small, large, extra large, jumbo.
    static constexpr int kSmallSize = 16;
    static constexpr int kLargeSize = 32;
    static constexpr int kExtraLargeSize = 48;
    static constexpr int kJumboSize = 256;

    // Registered first, so these indexes are the same in every process.
    static constexpr int kDocumentIndex = 0;    // "text-x-generic"
    static constexpr int kFolderIndex = 1;      // "folder"
    static constexpr int kFolderOpenIndex = 2;  // "folder-open|folder"
    static constexpr int kLinkOverlayIndex = 3; // overlay "emblem-symbolic-link"

    static IconStore& instance();

    // Index of an icon key, registered on first use; -1 for an empty key.
    int indexOf(const QString& iconKey);
    // Index of an overlay image made from an emblem icon key: a transparent
    // picture of the full icon size with the emblem in its lower left corner,
    // to be drawn over an icon at the same place.
    int overlayIndexOf(const QString& emblemKey);
    // The key of an index (an overlay's key starts with "overlay:"); empty
    // for an index that was never given out.
    QString keyOf(int index) const;
    bool isOverlay(int index) const;
    int count() const;

    // The picture of an index, exactly size x size. User-interface thread
    // of a QGuiApplication only: elsewhere, and for an unknown index, the
    // pixmap is null. Never
    // blank for a known index: when no theme has the icon a plain page or
    // folder is drawn.
    QPixmap pixmap(int index, int size);
    QIcon icon(int index);
    // The picture as an image, for drawing on any thread: made (and kept) on
    // the user-interface thread; elsewhere only what that thread made before
    // is at hand, else the image is null.
    QImage image(int index, int size);

    // Makes sure icon names resolve: an unset theme (or bare "hicolor")
    // becomes Adwaita when it is installed, Adwaita is the fallback theme and
    // the system icon folders are searched. Runs once, before the first
    // picture; callable on the user-interface thread at any time.
    static void ensureIconTheme();

private:
    IconStore();
    QPixmap render(const QString& key, int size) const;

    mutable std::shared_mutex m_lock;
    std::vector<QString> m_keys;
    QHash<QString, int> m_indexes;
    // Touched only on the user-interface thread; emptied when the
    // application object goes, since pixmaps must not outlive it.
    QHash<quint64, QPixmap> m_pixmaps;
    std::mutex m_imageLock;
    QHash<quint64, QImage> m_images;
};

}  // namespace platform
