#pragma once

#include "shell/IdList.h"
#include "work/items/ShellWorkItemsReceiver.h"
#include "work/pool/WorkItem.h"

#include <cstdint>

namespace work {

class IIconViewer;

// The icon indexes of one object: its normal icon, its open icon and the
// overlay drawn over it, as the kinds ask; and on request the attributes
// drawn as colours (compressed, encrypted), which need the file itself.
class TIconWorkItem : public TBasicWorkItem {
public:
    // Bits of the kinds.
    static constexpr int kNormal = 1;
    static constexpr int kOverlay = 2;
    static constexpr int kOpen = 4;
    static constexpr int kStorageFlags = 8;

    // Takes `absoluteList` (the caller passes a copy); it is freed at the
    // end of Run, or with the item when it never runs.
    TIconWorkItem(shell::PItemIDList absoluteList, WorkTag groupTag, WorkTag tag, IIconViewer* receiver, int kinds);
    ~TIconWorkItem() override;

    void Run() override;
    void Cancel() override;

private:
    void Deliver();

    int m_normalIndex = -1;
    int m_openIndex = -1;
    int m_overlayIndex = -1;
    std::uint32_t m_storageFlags = 0;
    shell::PItemIDList m_list;
    TWorkItemReceiver<IIconViewer> m_receiver;
    int m_kinds;
};

}  // namespace work
