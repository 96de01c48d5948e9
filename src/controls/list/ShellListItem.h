#pragma once

// The item of TZavShellList: one object of the folder shown, or the
// parent-folder item. Keeps only the object's relative identifier list
// (a few dozen bytes); the absolute list is made when first asked for and
// the full path each time (not cached: at 100,000 items every member counts). User-interface thread only; nothing here raises.

#include "controls/views/CheckableListItem.h"

#include <cstdint>

namespace controls {

class TZavShellListItem : public TZavCheckableListItem {
public:
    // ItemFlags bits.
    static constexpr std::uint8_t kParentFolder = 0x01;
    static constexpr std::uint8_t kFolder = 0x02;
    static constexpr std::uint8_t kCompressed = 0x04;
    static constexpr std::uint8_t kEncrypted = 0x08;
    static constexpr std::uint8_t kCaptionChanged = 0x40;

    void EnsureIdLists() override;
    TZavSelectionState CheckState() const override;
    QString ItemPath() override;
    bool IsParentFolderItem() const { return m_itemFlags & kParentFolder; }
    bool IsFolder() const { return m_itemFlags & kFolder; }

    std::uint8_t ItemFlags() const { return m_itemFlags; }
    void SetItemFlag(std::uint8_t flag, bool on)
    {
        m_itemFlags = on ? std::uint8_t(m_itemFlags | flag) : std::uint8_t(m_itemFlags & ~flag);
    }
    // The colour flags arrive from a worker after the item was drawn.
    void SetColourFlag(std::uint8_t flag, bool on)
    {
        if (bool(m_itemFlags & flag) == on)
            return;
        SetItemFlag(flag, on);
        changedLook();
    }
    bool Present() const { return m_present; }
    void SetPresent(bool present) { m_present = present; }
    // Whether the picture has been given (icon work queued or placeholder
    // made); details may still be asked for later.
    bool PictureGiven() const { return m_pictureGiven; }
    void SetPictureGiven(bool given) { m_pictureGiven = given; }

    // After a rename: path, absolute list, picture and details start over.
    void Reset();

private:
    std::uint8_t m_itemFlags = 0;
    bool m_present = true;
    bool m_pictureGiven = false;
};

}  // namespace controls
