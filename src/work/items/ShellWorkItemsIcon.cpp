/*
 * Computes, on a worker, the icon indexes and storage attribute bits that a kinds mask asks for,
 * and hands them to an IIconViewer. Run fills the result fields and releases the item's list.
 * Deliver runs as the done handler, reads those fields and calls the receiver once for each
 * requested kind. Cancel drops the receiver, so a cancelled item's Deliver calls nothing.
 */
#include "work/items/ShellWorkItemsIcon.h"

#include "shell/ShellBrowser.h"
#include "shell/SystemImageList.h"
#include "work/items/ShellWorkItemsViewers.h"

#include <exception>
#include <utility>

using namespace shell;

namespace work {

TIconWorkItem::TIconWorkItem(PItemIDList absoluteList, WorkTag groupTag, WorkTag tag, IIconViewer* receiver,
                             int kinds)
    : m_list(absoluteList)
    , m_receiver(receiver)
    , m_kinds(kinds)
{
    SetGroupTag(groupTag);
    SetTag(tag);
    SetDoneHandler([this] { Deliver(); });
}

TIconWorkItem::~TIconWorkItem()
{
    IDListFree(m_list);
}

void TIconWorkItem::Run()
{
    // The list goes at the end of Run whatever happens.
    struct ListRelease {
        PItemIDList& list;
        ~ListRelease() { IDListFree(std::exchange(list, nullptr)); }
    } release{m_list};
    if (!m_list)
        return;
    if (m_kinds & kOpen)
        m_openIndex = TZavSystemImageList::IconIndexOfIDList(m_list, false, true);
    if (m_kinds & kNormal)
        m_normalIndex = TZavSystemImageList::IconIndexOfIDList(m_list, false, false);
    // A browser is bound only for overlays or storage flags; with kinds 3 (kNormal | kOverlay) the
    // normal index is read, a browser is built and the overlay is read, while m_storageFlags stays
    // 0.
    if (m_kinds & (kOverlay | kStorageFlags)) {
        try {
            TShellBrowser browser;
            browser.SetAbsoluteIDList(m_list);
            if (m_kinds & kOverlay)
                m_overlayIndex = browser.OverlayIndex();
            if (m_kinds & kStorageFlags)
                m_storageFlags = browser.Attributes(platform::SFGAO_COMPRESSED | platform::SFGAO_ENCRYPTED) &
                                 (platform::SFGAO_COMPRESSED | platform::SFGAO_ENCRYPTED);
        } catch (const std::exception&) {
            // A failure resets both values, even one already read before the throw.
            m_overlayIndex = -1;
            m_storageFlags = 0;
        }
    }
}

void TIconWorkItem::Cancel()
{
    TBasicWorkItem::Cancel();
    m_receiver.Drop();
}

void TIconWorkItem::Deliver()
{
    IIconViewer* receiver = m_receiver.Get();
    if (!receiver)
        return;
    if (m_kinds & kNormal)
        receiver->IconReady(m_normalIndex, IIconViewer::kNormalIcon, Tag());
    // Each later call re-reads the receiver, so a Drop made during an earlier callback stops the
    // remaining ones.
    if ((m_kinds & kOpen) && m_receiver.Get())
        receiver->IconReady(m_openIndex, IIconViewer::kOpenIcon, Tag());
    if ((m_kinds & kOverlay) && m_receiver.Get())
        receiver->IconReady(m_overlayIndex, IIconViewer::kOverlay, Tag());
    if ((m_kinds & kStorageFlags) && m_receiver.Get())
        receiver->StorageFlagsReady(m_storageFlags, Tag());
}

}  // namespace work
