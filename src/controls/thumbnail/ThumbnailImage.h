#pragma once

// TZavThumbnailImage: the preview of one shell object, its thumbnail scaled
// to the client area inside the bevels, or its icon when it has none. The
// object is set through Path or, when the control is linked to a hub,
// follows the item selected in the linked list. Thumbnails are made by the
// worker pool's thumbnail work item and painted centred when they arrive.
//
// User-interface thread only. Only the newest request shows: a new request,
// an empty selection or a folder change cancel the pending ones, and a late
// result of an older request is dropped; destruction cancels them all, so
// nothing is delivered into a control that has gone. A path that cannot be
// opened is ignored (the previous object stays).

#include "controls/thumbnail/ImageFromImageList.h"
#include "controls/hub/ShellLink.h"
#include "work/items/ShellWorkItemsViewers.h"

#include <QImage>

#include <memory>

namespace platform {
class ClosableRelay;
}

namespace shell {
class TShellBrowser;
}

namespace controls {

class TZavThumbnailImage : public TCustomZavImageFromImageList,
                           public IZavShellControl,
                           public work::IThumbnailViewer {
    Q_OBJECT
public:
    explicit TZavThumbnailImage(QWidget* parent = nullptr);
    ~TZavThumbnailImage() override;

    QString Version() const { return QStringLiteral("TZavThumbnailImage V7.3.0.579"); }

    // The object shown: its folder's path (with '/') followed by its name.
    // Writing the same path does nothing; paths compare exactly, as two
    // names that differ in case are two files.
    QString Path() const;
    void SetPath(const QString& path);
    // Use the object's icon when it has no thumbnail (the default).
    bool IconInstead() const { return m_iconInstead; }
    void SetIconInstead(bool on) { m_iconInstead = on; }
    bool ShowErrorMessages() const;
    void SetShowErrorMessages(bool on);
    // The picture last delivered; null when none is shown.
    const QImage& ShownBitmap() const { return m_shownBitmap; }
    framework::ImageList* Images() const { return m_images; }

    // Asks for the current object's picture in the client area less the
    // bevels, when the control is enabled and visible; without an object
    // the picture is cleared.
    void RequestThumbnail();
    // Requests not yet answered.
    bool RequestPending() const { return m_pending; }

    // ---- IZavShellControl ---------------------------------------------------------
    void SetShellLink(TZavShellLink* link) override { m_link.Set(link); }
    TZavShellLink* ShellLink() const override { return m_link.Get(); }
    void FolderChanged(shell::PCItemIDList folder) override;
    void SelectionChanged(shell::PCItemIDList folder, shell::PCItemIDList item) override;
    void SelectAllItems() override {}
    void FullRefresh() override { update(); }
    void IncrementalRefresh() override {}
    bool GoUp() override { return false; }

    // ---- IThumbnailViewer ---------------------------------------------------------
    // `imageIndex` is the number of the request it answers; only the newest
    // request's answer is shown.
    void ThumbnailReady(QImage bitmap, int imageIndex, const void* tag) override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Cancels what is pending and moves on to a new request number, so any
    // answer still on its way is no longer the newest.
    void DropPending();
    void ShowPicture(QImage bitmap);
    bool HasObject() const;
    // An object on a slow volume is pictured on a thread of its volume,
    // so that a dead server holds up neither the window nor the pool.
    void RequestOnVolume(const QString& volume);

    framework::ImageList* m_images;
    shell::TShellBrowser* m_browser;
    QImage m_shownBitmap;
    TZavShellLinkSlot m_link{this};
    int m_request = 0;
    bool m_pending = false;
    bool m_iconInstead = true;
    std::shared_ptr<platform::ClosableRelay> m_volumeRelay;  // made on first use
};

}  // namespace controls
