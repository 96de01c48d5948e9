/*
 * Makes one object's thumbnail on a worker and hands it to an IThumbnailViewer from the done
 * handler. The constructor keeps its own copy of the list. Run takes the list out of m_list, binds
 * a browser and stores the picture in m_bitmap. Deliver moves the picture out and passes it on
 * only while Cancel has not dropped the receiver.
 */
#include "work/items/ShellWorkItemsThumbnail.h"

#include "shell/ShellBrowser.h"
#include "work/items/ShellWorkItemsViewers.h"

#include <exception>
#include <utility>

using namespace shell;

namespace work {

TThumbnailWorkItem::TThumbnailWorkItem(PCItemIDList absoluteList, bool iconFallback, WorkTag groupTag, WorkTag tag,
                                       int imageIndex, IThumbnailViewer* receiver, int height, int width)
    : m_width(width)
    , m_height(height)
    , m_list(IDListClone(absoluteList))
    , m_receiver(receiver)
    , m_imageIndex(imageIndex)
    , m_iconFallback(iconFallback)
{
    SetGroupTag(groupTag);
    SetTag(tag);
    SetDoneHandler([this] { Deliver(); });
}

TThumbnailWorkItem::~TThumbnailWorkItem()
{
    IDListFree(m_list);
}

void TThumbnailWorkItem::Run()
{
    PItemIDList list = std::exchange(m_list, nullptr);
    if (!list || Cancelled()) {
        IDListFree(list);
        return;
    }
    try {
        TShellBrowser browser;
        browser.SetAbsoluteIDList(list);
        // Freed and nulled right after binding, so the free at the end of Run acts only when
        // binding threw.
        IDListFree(std::exchange(list, nullptr));
        m_bitmap = browser.GetThumbnailBitmap(m_width, m_height, m_iconFallback);
    } catch (const std::exception&) {
        // An object the shell cannot bind or read simply has no thumbnail.
        m_bitmap = QImage();
    }
    IDListFree(list);
}

void TThumbnailWorkItem::Cancel()
{
    TBasicWorkItem::Cancel();
    m_receiver.Drop();
}

void TThumbnailWorkItem::Deliver()
{
    QImage bitmap = std::exchange(m_bitmap, QImage());
    if (IThumbnailViewer* receiver = m_receiver.Get())
        receiver->ThumbnailReady(std::move(bitmap), m_imageIndex, Tag());
}

}  // namespace work
