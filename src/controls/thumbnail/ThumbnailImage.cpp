#include "controls/thumbnail/ThumbnailImage.h"

#include "framework/ErrorBox.h"
#include "platform/base/CrossThreadRelay.h"
#include "platform/posix/VolumeWorkers.h"
#include "shell/FolderLister.h"
#include "shell/ShellBrowser.h"
#include "shell/ShellBrowserError.h"
#include "work/items/ShellWorkItemsThumbnail.h"
#include "work/pool/WorkerPool.h"

#include <QEvent>
#include <QPixmap>

namespace controls {

using namespace shell;

namespace {

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}  // namespace

TZavThumbnailImage::TZavThumbnailImage(QWidget* parent)
    : TCustomZavImageFromImageList(parent)
    , m_images(new framework::ImageList(this))
    , m_browser(new TShellBrowser(this))
{
    resize(64, 64);
    m_images->attachOwnStore();
    SetSourceImages(m_images);
    SetShownImage(0);
    m_browser->SetShowErrorMessages(false);
}

TZavThumbnailImage::~TZavThumbnailImage()
{
    if (m_volumeRelay)
        m_volumeRelay->close();
    // A request still queued or running would deliver into this control.
    if (m_pending)
        if (work::TWorkerThreadPool* pool = work::WorkerPool())
            pool->CancelWorkItems(this, nullptr);
}

bool TZavThumbnailImage::ShowErrorMessages() const
{
    return m_browser->ShowErrorMessages();
}

void TZavThumbnailImage::SetShowErrorMessages(bool on)
{
    m_browser->SetShowErrorMessages(on);
}

QString TZavThumbnailImage::Path() const
{
    return m_browser->Folder() + m_browser->ObjectName();
}

void TZavThumbnailImage::SetPath(const QString& path)
{
    if (path.isEmpty()) {
        // Clearing compares no paths: making the shown one may ask the file
        // system, and its server may not answer. A picture may outlive its
        // object (a file gone from outside): it goes too.
        m_browser->SetFolderIDList(nullptr);
        RequestThumbnail();
        return;
    }
    if (withoutTrailingSlash(path) == withoutTrailingSlash(Path()))
        return;
    try {
        m_browser->SetObjectName(path);
    } catch (const EShellBrowserError&) {
        // The previous object stays; its picture is asked for again.
    }
    RequestThumbnail();
}

bool TZavThumbnailImage::HasObject() const
{
    PItemIDList object = m_browser->ObjectIDList();
    IDListFree(object);
    return object != nullptr;
}

void TZavThumbnailImage::DropPending()
{
    if (m_pending)
        if (work::TWorkerThreadPool* pool = work::WorkerPool())
            pool->CancelWorkItems(this, nullptr);
    m_pending = false;
    ++m_request;
}

void TZavThumbnailImage::RequestThumbnail()
{
    if (!isEnabled() || !isVisible())
        return;
    DropPending();
    if (!HasObject()) {
        // Nothing to show: the last picture goes, from the screen and from
        // ShownBitmap alike.
        ShowPicture(QImage());
        return;
    }
    const QString volume = shell::FolderLister::SlowVolumeOf(m_browser->ObjectAbsoluteIDList());
    if (!volume.isEmpty()) {
        RequestOnVolume(volume);
        return;
    }
    work::TWorkerThreadPool* pool = work::WorkerPool();
    if (!pool)
        return;
    const int inset = 2 * BevelExtent();
    pool->AddWorkItem(std::make_shared<work::TThumbnailWorkItem>(m_browser->ObjectAbsoluteIDList(), m_iconInstead,
                                                                 nullptr, this, m_request, this,
                                                                 height() - inset, width() - inset));
    m_pending = true;
}

void TZavThumbnailImage::RequestOnVolume(const QString& volume)
{
    if (!m_volumeRelay)
        m_volumeRelay = std::make_shared<platform::ClosableRelay>();
    const int inset = 2 * BevelExtent();
    const QSize size(width() - inset, height() - inset);
    auto object = std::shared_ptr<platform::ItemIdList>(IDListClone(m_browser->ObjectAbsoluteIDList()), IDListFree);
    platform::VolumeWorkers::post(volume, [relay = m_volumeRelay, object, size, iconInstead = m_iconInstead,
                                           request = m_request, self = this] {
        QImage picture;
        try {
            TShellBrowser browser;
            browser.SetAbsoluteIDList(object.get());
            picture = browser.GetThumbnailBitmap(size.width(), size.height(), iconInstead);
        } catch (...) {
            // An object that cannot be bound any more shows nothing new.
        }
        // The relay is closed when the control goes: `self` is alive when this runs.
        relay->post([self, picture = std::move(picture), request] { self->ThumbnailReady(picture, request, nullptr); });
    });
}

void TZavThumbnailImage::ThumbnailReady(QImage bitmap, int imageIndex, const void*)
{
    if (imageIndex != m_request)
        return;  // an older request's answer: a newer one is on its way
    m_pending = false;
    ShowPicture(std::move(bitmap));
}

void TZavThumbnailImage::ShowPicture(QImage bitmap)
{
    m_images->clear();
    m_shownBitmap = std::move(bitmap);
    framework::guarded([this] {
        if (m_shownBitmap.isNull())
            return;
        m_images->setSize(m_shownBitmap.width(), m_shownBitmap.height());
        m_images->add(QPixmap::fromImage(m_shownBitmap));
    });
    update();
}

void TZavThumbnailImage::FolderChanged(PCItemIDList)
{
    // The old picture stays on screen until the next repaint.
    DropPending();
    m_images->clear();
}

void TZavThumbnailImage::SelectionChanged(PCItemIDList folder, PCItemIDList item)
{
    if (folder && item) {
        framework::guarded([&] {
            try {
                m_browser->SetFolderIDList(folder);
                m_browser->SetObjectIDList(item);
                RequestThumbnail();
            } catch (const framework::Exception&) {
                // A selection that cannot be prepared shows nothing new.
            }
        });
        return;
    }
    DropPending();
    ShowPicture(QImage());
}

void TZavThumbnailImage::changeEvent(QEvent* event)
{
    TCustomZavImageFromImageList::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            RequestThumbnail();
        else
            update();
    }
}

void TZavThumbnailImage::resizeEvent(QResizeEvent* event)
{
    TCustomZavImageFromImageList::resizeEvent(event);
    if (isEnabled())
        framework::guarded([this] { RequestThumbnail(); });
}

void TZavThumbnailImage::showEvent(QShowEvent* event)
{
    TCustomZavImageFromImageList::showEvent(event);
    framework::guarded([this] { RequestThumbnail(); });
}

}  // namespace controls
