/*
 * Implements TZavSystemImageList on top of platform::IconStore. A list either attaches one shared
 * source that reads the store live, or copies every picture the store holds into an own store at
 * its pixel size. setSize, setShareImages, readFrom and the constructor all end in
 * ReloadSystemList. The static lookups turn paths, extensions and identifier lists into icon-store
 * keys and then into indexes, and they turn any exception into -1 or an empty answer. The folder
 * index is cached in an atomic. CreateSystemImages and FreeSystemImages manage the global
 * SystemImages.
 */
#include "shell/SystemImageList.h"

#include "framework/Exceptions.h"
#include "platform/filetypes/FileTypes.h"
#include "platform/filetypes/IconStore.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/MountTable.h"
#include "platform/posix/PosixPath.h"
#include "shell/FileFacts.h"
#include "shell/PathShape.h"
#include "shell/ShellState.h"
#include "shell/Wow64Redirection.h"

#include <QPainter>

#include <atomic>
#include <sys/stat.h>

namespace shell {

TZavSystemImageList* SystemImages = nullptr;

namespace {

// The cap applied to type names after trimming.
constexpr int kTypeNameLimit = 80;

// The icon store seen as an image list's shared store.
class IconStoreSource final : public framework::ImageSource {
public:
    int imageCount() const override { return platform::IconStore::instance().count(); }
    QPixmap imagePixmap(int index, QSize size) const override
    {
        return platform::IconStore::instance().pixmap(index, qMax(size.width(), size.height()));
    }
};

std::shared_ptr<const framework::ImageSource> sharedSource()
{
    // Made once, so every sharing list attaches the same source object.
    static const auto source = std::make_shared<IconStoreSource>();
    return source;
}

// A value of -1 means not found yet; FolderIconIndex fills it in.
std::atomic<int> folderIconIndex{-1};

int indexOfKey(const QString& key) { return platform::IconStore::instance().indexOf(key); }

// Icon key of a volume root: a drive, or a network share.
QString volumeIconKey(const QString& root)
{
    const auto table = platform::MountTable::current();
    const platform::Mount* mount = table->mountOf(root);
    // A network mount gets the remote-folder key; anything else, including a root the table does
    // not know, gets the drive key.
    if (mount && mount->isNetwork)
        return QStringLiteral("folder-remote|network-server|folder");
    return QStringLiteral("drive-harddisk|folder");
}

}  // namespace

TZavSystemImageList::TZavSystemImageList(QObject* owner) : framework::ImageList(owner)
{
    ReloadSystemList();
}

int TZavSystemImageList::pixelSize(TZavImageListSize size)
{
    switch (size) {
    case si_small:
        return platform::IconStore::kSmallSize;
    case si_large:
        return platform::IconStore::kLargeSize;
    case si_extralarge:
        return platform::IconStore::kExtraLargeSize;
    case si_jumbo:
        return platform::IconStore::kJumboSize;
    }
    // A value outside the four enumerators answers the small size.
    return platform::IconStore::kSmallSize;
}

void TZavSystemImageList::setSize(TZavImageListSize value)
{
    // The same size is skipped only while a store is attached; without one, the list reloads
    // anyway.
    if (value == m_size && hasStore())
        return;
    m_size = value;
    ReloadSystemList();
}

void TZavSystemImageList::setShareImages(bool value)
{
    if (value == m_shareImages)
        return;
    // The current store is dropped before the flag changes, so the reload attaches the other kind
    // onto a detached list.
    detachStore();
    m_shareImages = value;
    ReloadSystemList();
}

void TZavSystemImageList::ReloadSystemList()
{
    const int pixels = pixelSize(m_size);
    // The base size is set before attaching, so an own copy is fetched at these pixels.
    ImageList::setSize(pixels, pixels);
    if (m_shareImages) {
        attachSharedStore(sharedSource());
        return;
    }
    // An own copy of what the store holds now; icons registered later are
    // not in it, as with a copied system list.
    attachOwnStore();
    platform::IconStore& store = platform::IconStore::instance();
    const int total = store.count();
    // The own store starts empty, so each appended picture keeps its store index: store icon i
    // becomes list image i.
    for (int i = 0; i < total; ++i)
        add(store.pixmap(i, pixels));
}

void TZavSystemImageList::writeTo(QDataStream& stream) const
{
    // The stream gets the properties only: the system's icons never belong
    // to a form. Written as a detached list without touching this one.
    framework::ImageList detached(width(), height());
    detached.detachStore();
    detached.setDrawingStyle(drawingStyle());
    detached.setBkColor(bkColor());
    detached.writeTo(stream);
    // The size is written as one byte and then the share flag, after the base data, which is the
    // order readFrom reads them in.
    stream << quint8(m_size) << m_shareImages;
}

void TZavSystemImageList::readFrom(QDataStream& stream)
{
    detachStore();
    ImageList::readFrom(stream);
    quint8 size = si_small;
    bool share = true;
    stream >> size >> share;
    // On a failed read or a size byte above si_jumbo (3), for example 4, the old size and share
    // flag stay, but the list still reloads.
    if (stream.status() == QDataStream::Ok && size <= si_jumbo) {
        m_size = TZavImageListSize(size);
        m_shareImages = share;
    }
    ReloadSystemList();
}

QImage TZavSystemImageList::DrawIconToBitmap(int height, int width, int iconIndex, const QColor& frameColour,
                                             const QColor& backgroundColour) const
{
    Q_UNUSED(backgroundColour);
    try {
        if (width <= 0 || height <= 0)
            return {};
        const QImage icon = platform::IconStore::instance().image(iconIndex, pixelSize(m_size));
        if (icon.isNull())
            return {};
        // The icon keeps this list's size whatever the image size is; for example, a 32-pixel
        // si_large icon in a 100x60 image lands at (34, 14).
        QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
        if (bitmap.isNull())
            return {};
        bitmap.fill(Qt::transparent);
        QPainter painter(&bitmap);
        if (frameColour.isValid()) {
            painter.setPen(frameColour);
            painter.setBrush(Qt::NoBrush);
            // The rectangle ends at width-1 and height-1, so the one-pixel frame covers the
            // outermost pixels.
            painter.drawRect(0, 0, width - 1, height - 1);
        }
        // Integer division truncates towards zero, also for an icon larger
        // than the image, as the Windows drawing does.
        painter.drawImage((width - icon.width()) / 2, (height - icon.height()) / 2, icon);
        painter.end();
        return bitmap;
    } catch (...) {
        return {};
    }
}

QString TZavSystemImageList::ExtensionProbePath(const QString& extension)
{
    // An empty SystemDriveRoot (before start-up) falls back to "/", and a trailing slash is added,
    // so names join without doubling it.
    QString root = SystemDriveRoot.isEmpty() ? QStringLiteral("/") : SystemDriveRoot;
    if (!root.endsWith(u'/'))
        root += u'/';
    if (extension.isEmpty())
        return root + QStringLiteral("test");
    if (extension.startsWith(u'.'))
        return root + QStringLiteral("test") + extension;
    return root + QStringLiteral("test.") + extension;
}

int TZavSystemImageList::IconIndexOfPath(const QString& path, bool large, bool byAttributes, bool open)
{
    Q_UNUSED(large);  // an index means the same icon in every size
    try {
        if (path.isEmpty())
            return -1;
        // By attributes, only the name is typed; the disk is not touched.
        if (byAttributes)
            return indexOfKey(platform::FileTypes::ofName(path).iconKey);
        // The token from Wow64RedirectionOff is handed back to Wow64RedirectionRestore after the
        // lookup.
        const bool token = Wow64RedirectionOff();
        struct stat st {};
        const bool exists = platform::posix::statPath(platform::encodeFileName(path), st, false) == 0;
        QString key;
        if (exists) {
            if (IsDriveRoot(path)) {
                key = volumeIconKey(path);
            } else {
                const platform::FileType type = platform::FileTypes::ofFile(path);
                // The mime type decides whether this is a folder, and a folder then gets the open
                // or closed folder key.
                const bool isFolder = type.mimeName == QLatin1String("inode/directory");
                key = isFolder ? platform::FileTypes::folderIconKey(open) : type.iconKey;
            }
        }
        Wow64RedirectionRestore(token);
        // A path that does not exist leaves the key empty and answers -1.
        return key.isEmpty() ? -1 : indexOfKey(key);
    } catch (...) {
        return -1;
    }
}

int TZavSystemImageList::IconIndexOfExtension(const QString& extension, bool large, bool open)
{
    return IconIndexOfPath(ExtensionProbePath(extension), large, true, open);
}

QString TZavSystemImageList::TypeNameOfExtension(const QString& extension)
{
    try {
        return platform::FileTypes::ofName(ExtensionProbePath(extension)).typeName.trimmed().left(kTypeNameLimit);
    } catch (...) {
        return {};
    }
}

int TZavSystemImageList::IconIndexOfFile(const QString& path, bool large, bool open)
{
    // The real object is tried first with its closed picture; `open` reaches only the extension
    // fallback.
    const int index = IconIndexOfPath(path, large, false, false);
    if (index >= 0)
        return index;
    struct stat st {};
    if (!path.isEmpty() && platform::posix::statPath(platform::encodeFileName(path), st, true) == 0 &&
        S_ISDIR(st.st_mode))
        return FolderIconIndex();
    // A folder path that is not there (yet): "C:\new\" on Windows.
    if (path.endsWith(u'/'))
        return FolderIconIndex();
    // The extension comes from the last segment, and dot > 0 makes ".bashrc" count as having none.
    // For example, "dir/a.tar.gz" gives ".gz", which is probed as "/test.gz".
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return IconIndexOfExtension(dot > 0 ? name.mid(dot) : QString(), large, open);
}

int TZavSystemImageList::FolderIconIndex()
{
    int index = folderIconIndex.load();
    if (index >= 0)
        return index;
    const QString temp = TempDirectory();
    struct stat st {};
    const bool tempExists = platform::posix::statPath(platform::encodeFileName(temp), st, true) == 0;
    index = IconIndexOfPath(tempExists ? temp : WindowsDirectory(), false, false, false);
    // Whichever thread comes first stores it; the others computed the same.
    int expected = -1;
    // Only the first result is stored. A result of -1 is stored as nothing, so the next call
    // searches again.
    folderIconIndex.compare_exchange_strong(expected, index);
    return folderIconIndex.load();
}

void TZavSystemImageList::MakeImageList32Bit(framework::ImageList* imageList)
{
    // InitShellEngine sets IsVistaOrLater to true, and it starts true, so this returns early only
    // if something else cleared it.
    if (!IsVistaOrLater)
        return;
    if (!imageList)
        throw framework::EInvalidOperation(QStringLiteral("invalid imagelist"));
    imageList->attachOwnStore();
}

int TZavSystemImageList::IconIndexOfIDList(PCItemIDList list, bool large, bool open)
{
    Q_UNUSED(large);
    try {
        if (!list || !DesktopFolder)
            return -1;
        const int count = IDListCount(list);
        if (count == 0)
            return indexOfKey(QStringLiteral("user-desktop|folder"));
        platform::RefPtr<platform::ShellFolder> parent;
        // The parent is all items but the last; for example, a three-item list binds its two-item
        // parent and asks it for the last item's key.
        PItemIDList parentList = IDListCloneFirst(list, count - 1);
        if (!parentList)
            return -1;
        int rc = 0;
        // A parent with no items is the desktop itself, so there is nothing to bind.
        if (IDListCount(parentList) == 0)
            parent = DesktopFolder;
        else
            rc = DesktopFolder->bindToObject(parentList, parent);
        // The parent list is freed before rc is checked, so it is freed on both paths.
        IDListFree(parentList);
        if (rc != 0 || !parent)
            return -1;
        // Only a parent that offers ShellIconSource can name an icon key.
        const auto icons = platform::queryInterface<platform::ShellIconSource>(parent);
        if (!icons)
            return -1;
        const QString key = icons->iconKeyOf(IDListLast(list), open);
        return key.isEmpty() ? -1 : indexOfKey(key);
    } catch (...) {
        return -1;
    }
}

void CreateSystemImages()
{
    // A second call keeps the existing list.
    if (!SystemImages)
        SystemImages = new TZavSystemImageList();
}

void FreeSystemImages()
{
    // The pointer is cleared after deleting, so a later CreateSystemImages makes a new list.
    delete SystemImages;
    SystemImages = nullptr;
}

}  // namespace shell
