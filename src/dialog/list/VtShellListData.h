#pragma once

// The item of the dialog's shell list and its shell data: the object's
// relative list (owned), its absolute list made on first use, its name and
// the fallback column texts, read once when first asked for. Attributes
// come from the listing and cost no disk access except where a column asks
// for the file's facts. User-interface thread; nothing here raises.

#include "dialog/common/VtShellUtils.h"
#include "framework/ListItem.h"

#include <cstdint>

namespace dialog {

class TVtCustomShellList;

class TVtShellListData {
public:
    TVtShellListData(TVtCustomShellList* owner, PItemIDList relative) : m_owner(owner), m_relative(relative) {}

    TVtCustomShellList* Owner() const { return m_owner; }
    PCItemIDList RelIdList() const { return m_relative.get(); }
    PCItemIDList AbsIdList();
    // After a rename: the caches start over.
    void ReplaceRelIdList(PItemIDList relative);

    std::uint32_t Attributes(std::uint32_t mask) const;
    bool IsFolder() const;
    // A symbolic link: the platform's stand-in for a shortcut.
    bool IsLink() const;
    bool CanRename() const;
    QString Path();
    QString FileName();
    const QString& DisplayName();
    // Text of a column: 0 empty; the folder's details when it has them,
    // else 1 Size, 2 Type, 3 Modified.
    QString ColumnText(int column);

private:
    void readFallbackTexts();

    TVtCustomShellList* m_owner;
    platform::IdListPtr m_relative;
    platform::IdListPtr m_absolute;
    QString m_displayName;
    QString m_size, m_type, m_modified;
    bool m_nameRead = false;
    bool m_textsRead = false;
};

// Why an item would be left out of the list: the user may ask to see
// those that the filter or the hidden-file rule leave out, greyed.
enum class TVtExclusion : std::uint8_t { None, Filter, Hidden };

class TVtShellListItem : public framework::ListItem {
public:
    TVtShellListItem() = default;
    ~TVtShellListItem() override;
    TVtShellListData* ShellData() const { return m_data.get(); }
    void SetShellData(std::unique_ptr<TVtShellListData> data);
    bool DetailsGiven() const { return m_detailsGiven; }
    void SetDetailsGiven(bool given) { m_detailsGiven = given; }
    void NoteWorkQueued() { m_workQueued = true; }
    TVtExclusion Exclusion() const { return m_exclusion; }
    // Items shown only at the user's asking are greyed.
    void SetExclusion(TVtExclusion exclusion)
    {
        m_exclusion = exclusion;
        if (exclusion != TVtExclusion::None)
            setCut(true);
    }

private:
    std::unique_ptr<TVtShellListData> m_data;
    bool m_detailsGiven = false;
    bool m_workQueued = false;
    TVtExclusion m_exclusion = TVtExclusion::None;
};

}  // namespace dialog
