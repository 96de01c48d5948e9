// The form at work: showing and hiding, the tree beside the list, the
// places that follow the list's folder, the status line, and the commands
// of its buttons, menu and keys.
#include "dialog/form/VtShellOpenSaveForm.h"

#include "dialog/common/VtFileNameRules.h"
#include "dialog/combo/VtShellCombo.h"
#include "dialog/tree/VtShellTree.h"
#include "framework/ErrorBox.h"
#include "shell/FileFacts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>

namespace dialog {

// ---- Showing and hiding -------------------------------------------------

void TVtShellOpenSaveForm::showEvent(QShowEvent* event)
{
    // The base handler runs on every show, but the setup below runs only on the first one, so
    // showing the form again after a hide keeps the folder the user reached.
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The setup runs inside framework::guarded, so an exception thrown by a shell control while
    // the starting folder is chosen is handled there instead of leaving the show event.
    framework::guarded([this] {
        ShowTree(HasOption(m_options, osoShowTree) && HasOption(m_options, osoAllowTree));
        // InitialDir wins over any folder typed into the name box.
        if (!m_initialDir.isEmpty()) {
            m_combo->SelectedFolder().SetPath(m_initialDir);
        } else {
            const QString text = m_fileName->text();
            // With no initial folder, a name box holding "docs/a.txt" is split: "docs" is resolved
            // against the current directory, and if that is a folder the combo opens it and the
            // box keeps only "a.txt"; otherwise the current directory is used and the text stays.
            const QString folder = FolderPart(text);
            // A typed folder on a slow volume is taken at its word: the
            // list's reading, in the background, finds out when it is none.
            const QString resolved = folder.isEmpty() ? QString() : ResolvePath(QDir::currentPath(), folder);
            if (shell::isDirectory(resolved, true)) {
                m_combo->SelectedFolder().SetPath(resolved);
                if (!NamePart(text).isEmpty())
                    m_fileName->setText(NamePart(text));
            } else {
                m_combo->SelectedFolder().SetPath(QDir::currentPath());
            }
        }
        // The list shows the starting folder at once, not after the tree's
        // delay for keyboard browsing.
        m_list->FlushLinkedSelection();
        // m_running is set only after the starting folder is chosen, so listFolderChanged ignores
        // the folder changes made during setup and OnFolderChanged is not raised for them.
        m_lastInput = liList;
        m_running = true;
        // Done by hand because listFolderChanged skipped the starting folder.
        UpdatePlaceButtons();
        m_fileName->setFocus();
        if (OnFormShow)
            OnFormShow(this);
    });
}

void TVtShellOpenSaveForm::hideEvent(QHideEvent* event)
{
    // Captured before clearing, so OnFormClose is raised only for a hide that follows a completed
    // first show, and a second hide raises nothing.
    const bool wasRunning = m_running;
    m_running = false;
    // Nothing goes on reading a share for a dialog that is gone.
    m_tree->StopLoading();
    QDialog::hideEvent(event);
    if (wasRunning && OnFormClose)
        OnFormClose(this);
}

// ---- Tree ---------------------------------------------------------------

bool TVtShellOpenSaveForm::TreeShown() const
{
    // The tree counts as shown only while the combo drives it and it is visible.
    return m_combo->ShellTree() == m_tree && !m_tree->isHidden();
}

void TVtShellOpenSaveForm::ShowTree(bool show)
{
    if (show) {
        // An early return keeps a second call from refilling and relinking.
        if (TreeShown())
            return;
        m_showTree->setChecked(true);
        // The button is checked before linking; if any step throws, it is unchecked again, the
        // exception goes on, and the osoShowTree bit stays unset.
        try {
            // Filled now rather than when first painted: the folders chosen
            // before then (the starting one, a typed one) select nodes.
            if (!m_tree->RootNode())
                m_tree->FillTree();
            m_tree->SelectFromLocator(m_combo->SelectedFolder());
            // Relinks the chain as combo -> tree -> list, so the combo no longer drives the list
            // directly.
            m_combo->SetShellList(nullptr);
            m_combo->SetShellTree(m_tree);
            m_tree->SetShellList(m_list);
            m_tree->show();
            applySplitter();
        } catch (...) {
            m_showTree->setChecked(false);
            throw;
        }
        m_options |= OpenSaveBit(osoShowTree);
        m_tree->setFocusPolicy(Qt::StrongFocus);
    } else {
        m_showTree->setChecked(false);
        // Focus leaves the tree before it stops taking focus and is hidden, so focus does not stay
        // on a hidden widget.
        if (m_tree->hasFocus())
            m_list->setFocus();
        m_tree->setFocusPolicy(Qt::NoFocus);
        m_tree->SetShellList(nullptr);
        m_combo->SetShellTree(nullptr);
        m_combo->SetShellList(m_list);
        m_tree->hide();
        m_options &= ~OpenSaveBit(osoShowTree);
    }
    // Whether the list shows folders depends on its link to the tree, so the list is refilled
    // after either change.
    if (m_list->isVisible() && m_list->Option(sloHideFoldersWhenLinkedToTree))
        m_list->FillList();
}

// ---- Places -------------------------------------------------------------

void TVtShellOpenSaveForm::GoToPlace(int index)
{
    if (index < 0 || index >= int(m_places.size()))
        return;
    const TVtPlaceData& place = m_places[index];
    // A place names either a fixed path or a special folder.
    if (place.SpecialFolder == kNoSpecialFolder)
        m_list->Folder().SetPath(place.Path);
    else
        m_list->Folder().SetSpecialFolder(place.SpecialFolder);
}

void TVtShellOpenSaveForm::UpdatePlaceButtons()
{
    const int special = SpecialFolderOfIdList(m_list->FolderIdList());
    const QString path = m_list->FolderPath();
    // Indexes m_places by button index, so m_places must hold an entry for each button.
    for (int i = 0; i < int(m_placeButtons.size()); ++i) {
        const TVtPlaceData& place = m_places[i];
        // A path place is checked only on an exact, non-empty path match, so a folder without a
        // path checks no path place; a special place is checked by the special folder of the
        // list's folder.
        const bool down = place.SpecialFolder == kNoSpecialFolder ? (!path.isEmpty() && place.Path == path)
                                                                  : place.SpecialFolder == special;
        m_placeButtons[i]->setChecked(down);
    }
}

void TVtShellOpenSaveForm::listFolderChanged()
{
    if (!m_running)
        return;
    if (OnFolderChanged)
        OnFolderChanged(this);
    UpdatePlaceButtons();
}

// ---- Status line --------------------------------------------------------

QString TVtShellOpenSaveForm::StatusText(const TVtCustomShellList::TVtListCounts& counts, const QString& filter)
{
    QStringList parts;
    // Counts of 5 items, 2 filtered by "*.txt" and 1 hidden give "5 items; 2 hidden by the filter
    // *.txt; 1 hidden file".
    parts << (counts.Items == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(counts.Items));
    if (counts.Filtered > 0)
        parts << QStringLiteral("%1 hidden by the filter %2").arg(counts.Filtered).arg(filter);
    if (counts.Hidden > 0)
        parts << (counts.Hidden == 1 ? QStringLiteral("1 hidden file")
                                     : QStringLiteral("%1 hidden files").arg(counts.Hidden));
    return parts.join(QStringLiteral("; "));
}

void TVtShellOpenSaveForm::updateStatusLine()
{
    const TVtCustomShellList::TVtListCounts& counts = m_list->Counts();
    m_status->setText(StatusText(counts, m_list->FileFilter()));
    // The toggle stays visible while excluded items are shown, so it can be switched off even when
    // nothing is left out.
    m_showExcluded->setVisible(m_list->ShowExcluded() || counts.Filtered > 0 || counts.Hidden > 0);
}

// ---- Commands -----------------------------------------------------------

void TVtShellOpenSaveForm::SetViewStyle(int style)
{
    // Any other value is ignored, leaving the view and the checks unchanged.
    if (style < 2 || style > 3)
        return;
    m_list->setViewStyle(style == 2 ? framework::ViewStyle::List : framework::ViewStyle::Report);
    m_listView->setChecked(style == 2);
    m_detailsView->setChecked(style == 3);
    // The first menu entry holds the view submenu, whose actions carry their style number as data.
    const QList<QAction*> views = m_menu->actions().at(0)->menu()->actions();
    for (QAction* action : views)
        action->setChecked(action->data().toInt() == style);
}

void TVtShellOpenSaveForm::newFolder()
{
    // The folder is made in the tree when the tree has focus, or when it is shown and the list
    // hides folders, since a folder made in the list would not appear there.
    const bool inTree =
        m_tree->hasFocus() || (TreeShown() && HasOption(m_options, osoHideFoldersInListWhenTreeVisible));
    if (inTree)
        m_tree->NewFolder();
    else
        m_list->NewFolder(true);
}

void TVtShellOpenSaveForm::RefreshAll()
{
    m_combo->Fill();
    m_list->RefreshList();
    if (TreeShown())
        m_tree->RefreshTree();
}

void TVtShellOpenSaveForm::toggleLookInDropDown()
{
    if (m_combo->view() && m_combo->view()->isVisible()) {
        // The highlighted row is read before the popup closes and is then sent as activated, so
        // closing by key opens that folder as a click would.
        const int highlighted = m_combo->view()->currentIndex().row();
        static_cast<QComboBox*>(m_combo)->hidePopup();
        m_list->setFocus();
        if (highlighted >= 0)
            emit m_combo->activated(highlighted);
    } else {
        m_combo->setFocus();
        static_cast<QComboBox*>(m_combo)->showPopup();
    }
}

}  // namespace dialog
