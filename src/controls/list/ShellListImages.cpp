// Pictures, overlays and colours of TZavShellList's items, given the first
// time an item is drawn: an icon at once (folder or the extension's), the
// object's own icon and overlay from an icon work item, or in the
// thumbnail view a placeholder cell and a thumbnail work item.
#include "controls/list/ShellList.h"

#include "platform/namespace/ShellConstants.h"

#include <QPixmap>

namespace controls {

using namespace shell;

namespace {

const QColor kCompressedColour(0x00, 0x00, 0xFF);
const QColor kEncryptedColour(0x00, 0x80, 0x00);

QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

}  // namespace

void TZavShellList::PositionBrowser(TZavShellListItem& item)
{
    PCItemIDList relative = item.RelativeIdList();
    if (relative)
        Browser()->SetObjectIDList(relative);
}

void TZavShellList::RequestItemImage(TZavCheckableListItem& base)
{
    auto& item = static_cast<TZavShellListItem&>(base);
    TZavBaseShellListView::RequestItemImage(item);
    FillItemDetails(item);
    if (item.PictureGiven())
        return;
    item.SetPictureGiven(true);
    GiveImage(item);
}

void TZavShellList::GiveImage(TZavShellListItem& item)
{
    const bool parent = item.IsParentFolderItem();
    TShellBrowser* browser = Browser();
    int iconKinds = 0;
    if (!ThumbnailView()) {
        if (parent || item.IsFolder()) {
            item.setImageIndex(TZavSystemImageList::FolderIconIndex());
        } else {
            QString name = browser->ObjectName();
            if (name.isEmpty())
                name = item.caption();
            item.setImageIndex(TZavSystemImageList::IconIndexOfExtension(extensionOf(name), false, false));
        }
        if (!parent && !IconsBasedOnFileExtension())
            iconKinds |= work::TIconWorkItem::kNormal;
    } else {
        MakeThumbnailPlaceholder(item);
    }
    if (parent)
        return;
    QueueCheckState(item);
    // On a slow volume items keep the icon of their type: icon, overlay and
    // colour work would read every drawn file on the server.
    if (m_slowFolder)
        iconKinds = 0;
    if (m_showOverlayIcons) {
        // Overlays index the icon store; the thumbnail cells are another list.
        if (!ThumbnailView())
            iconKinds |= work::TIconWorkItem::kOverlay;
        // Hidden comes from the listing; the colours need the file itself,
        // which may sit on a slow volume: they come from the worker.
        if (browser->Attributes(platform::SFGAO_HIDDEN) & platform::SFGAO_HIDDEN)
            item.setCut(true);
        if (Option(kColorCompressed) || Option(kColorEncrypted))
            iconKinds |= work::TIconWorkItem::kStorageFlags;
    }
    if (iconKinds) {
        auto work = std::make_shared<work::TIconWorkItem>(IDListClone(item.AbsoluteIdList()), this, &item,
                                                          static_cast<work::IIconViewer*>(this), iconKinds);
        QueueWork(std::move(work), &item);
    }
}

void TZavShellList::MakeThumbnailPlaceholder(TZavShellListItem& item)
{
    framework::ImageList* cells = ThumbnailImages();
    const int icon = item.IsFolder() ? TZavSystemImageList::FolderIconIndex()
                                     : TZavSystemImageList::IconIndexOfExtension(extensionOf(item.caption()), true,
                                                                                false);
    QImage placeholder = LargeSystemImages()->DrawIconToBitmap(cells->height(), cells->width(), icon,
                                                               ThumbnailBorderColor(), QColor());
    if (placeholder.isNull()) {
        placeholder = QImage(cells->width(), cells->height(), QImage::Format_ARGB32_Premultiplied);
        placeholder.fill(Qt::transparent);
    }
    const int index = cells->add(QPixmap::fromImage(placeholder));
    item.setImageIndex(index);
    if (OnThumbnailUpdated) {
        OnThumbnailUpdated(this, index, placeholder);
        cells->replace(index, QPixmap::fromImage(placeholder));
    }
    // On a slow volume the thumbnail view is the user asking for pictures:
    // they are made on the volume's own threads (see SetWorkVolume).
    if (index < 0 || item.IsParentFolderItem())
        return;
    auto work = std::make_shared<work::TThumbnailWorkItem>(item.AbsoluteIdList(), true, this, &item, index,
                                                           static_cast<work::IThumbnailViewer*>(this),
                                                           cells->height(), cells->width());
    QueueWork(std::move(work), &item);
}

void TZavShellList::IconReady(int imageIndex, int kind, const void* tag)
{
    try {
        // Items cancel their work when they go, so a tag that arrives is alive.
        auto* item = static_cast<TZavShellListItem*>(const_cast<void*>(tag));
        if (!item || item->View() != this || m_destroying)
            return;
        // Dropped objects have been listed by the time icons arrive for them.
        if (!DroppedFiles.isEmpty())
            SelectDroppedFiles();
        if (kind == work::IIconViewer::kNormalIcon) {
            if (imageIndex >= 0 && imageIndex != item->imageIndex() && !ThumbnailView())
                item->setImageIndex(imageIndex);
        } else if (kind == work::IIconViewer::kOverlay) {
            item->setOverlayIndex(imageIndex);
        }
    } catch (...) {
        // A late icon is not worth an error box.
    }
}

void TZavShellList::StorageFlagsReady(std::uint32_t attributes, const void* tag)
{
    auto* item = static_cast<TZavShellListItem*>(const_cast<void*>(tag));
    if (!item || item->View() != this || m_destroying)
        return;
    item->SetColourFlag(TZavShellListItem::kCompressed,
                        Option(kColorCompressed) && (attributes & platform::SFGAO_COMPRESSED));
    item->SetColourFlag(TZavShellListItem::kEncrypted,
                        Option(kColorEncrypted) && (attributes & platform::SFGAO_ENCRYPTED));
}

QColor TZavShellList::ItemColour(const framework::ListItem& base) const
{
    const auto& item = static_cast<const TZavShellListItem&>(base);
    if (!m_showOverlayIcons)
        return {};
    QColor colour;
    if (Option(kColorCompressed) && (item.ItemFlags() & TZavShellListItem::kCompressed))
        colour = kCompressedColour;
    if (Option(kColorEncrypted) && (item.ItemFlags() & TZavShellListItem::kEncrypted))
        colour = kEncryptedColour;
    return colour;
}

}  // namespace controls
