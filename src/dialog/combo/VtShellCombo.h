#pragma once

// TVtShellCombo: the look-in box. An indented list of the desktop, its
// children, the volumes under Computer and the chain of folders down to
// SelectedFolder. Entries off the chain get their names and pictures when
// they are first drawn. Choosing an entry sets SelectedFolder, which
// makes the linked tree (or else list) show it; the linked control's
// folder changes move the combo.
//
// User-interface thread only. Failures: binding and enumeration errors
// raise framework::Exception with the system's text; entries from Qt run
// guarded.

#include "dialog/common/VtIdListArray.h"
#include "dialog/locator/VtShellLocator.h"

#include <QComboBox>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace framework {
class TreeNode;
}

namespace dialog {

class TVtCustomShellList;
class TVtCustomShellTree;
class VtViewLink;

using TVtShellComboOptions = std::uint8_t;
enum TVtShellComboOption : std::uint8_t { scoAutofill = 1, scoNonFilesystemAncestors = 2 };
inline constexpr TVtShellComboOptions kDefaultShellComboOptions = 3;

// The data of one entry.
struct TVtShellComboData {
    ShellFolderPtr ParentFolder;
    platform::IdListPtr ParentList;
    platform::IdListPtr RelIdList;
    platform::IdListPtr AbsIdList;
    int Indent = 0;
    // Name and picture are given when the entry is first drawn.
    bool Resolved = false;
};

class TVtCustomShellCombo : public QComboBox {
    Q_OBJECT
public:
    static constexpr std::uint32_t kEntryAttributes = 0xF00B0000;

    explicit TVtCustomShellCombo(QWidget* parent = nullptr);
    ~TVtCustomShellCombo() override;

    TVtShellComboOptions Options() const { return m_options; }
    void SetOptions(TVtShellComboOptions options) { m_options = options; }
    TVtShellLocator& SelectedFolder() { return m_selectedFolder; }
    TVtCustomShellList* ShellList() const;
    void SetShellList(TVtCustomShellList* list);
    TVtCustomShellTree* ShellTree() const;
    void SetShellTree(TVtCustomShellTree* tree);
    bool AutoDropDownCount() const { return m_autoDropDownCount; }
    void SetAutoDropDownCount(bool on) { m_autoDropDownCount = on; }
    int ItemIndent() const { return m_itemIndent; }
    void SetItemIndent(int pixels) { m_itemIndent = pixels; }
    bool Loading() const { return m_loading; }
    void SetLoading(bool loading);

    void Fill();
    void GoUp(int n);
    void FollowTreeNode(framework::TreeNode* node);
    // Completes a delayed selection of the linked tree.
    void FlushPendingSelection();

    int EntryCount() const { return int(m_entries.size()); }
    // Volume arrivals and removals heard (each refills a filled combo).
    int VolumeChangesHeard() const { return m_volumeChanges; }
    const TVtShellComboData* Entry(int i) const;
    // Gives the entry its name and picture now (as drawing does).
    void ResolveEntry(int i);
    QString EntryText(int i);

    std::function<void(TVtCustomShellCombo* sender, int index)> OnDeleteItem;
    std::function<void(TVtCustomShellCombo* sender)> OnSelEndOk;
    // The drop-down list closed without a choice.
    std::function<void(TVtCustomShellCombo* sender)> OnSelEndCancel;

    static constexpr const char* Version = "TVtShellCombo V7.3.0.579";

protected:
    // Whether an item may be listed; all are by default.
    virtual bool FilterItem(const ShellFolderPtr& folder, PCItemIDList parentList, int depth,
                            std::uint32_t attributes, PCItemIDList item);
    virtual void FolderChanged();
    virtual void AddLevel(const ShellFolderPtr& folder, PCItemIDList parentList, TVtIdListArray& target, int depth);
    void showEvent(QShowEvent* event) override;
    void showPopup() override;
    void hidePopup() override;

private:
    int addEntry(const ShellFolderPtr& parentFolder, PCItemIDList parentList, PCItemIDList item, int indent,
                 bool resolve, bool addressBarName);
    void clearEntries();
    void hookLink();
    void entryChosen(int index);

    TVtShellLocator m_selectedFolder;
    std::vector<std::unique_ptr<TVtShellComboData>> m_entries;
    // The linked list's or tree's end, cleared when the control goes.
    QPointer<VtViewLink> m_list;
    QPointer<VtViewLink> m_tree;
    TVtShellComboOptions m_options = kDefaultShellComboOptions;
    int m_itemIndent = 12;
    int m_ignoreChanges = 0;
    int m_selectedEntry = -1;
    bool m_following = false;
    bool m_autoDropDownCount = true;
    bool m_loading = false;
    bool m_filled = false;
    unsigned m_volumeWatchId = 0;
    int m_volumeChanges = 0;
    bool m_chosenSincePopup = false;
    // This view's end of its links; it goes first, so that no linked
    // control asks a view that is being taken down.
    std::unique_ptr<VtViewLink> m_link;
};

class TVtShellCombo : public TVtCustomShellCombo {
    Q_OBJECT
public:
    using TVtCustomShellCombo::TVtCustomShellCombo;
};

}  // namespace dialog
