#pragma once

// TFDFrame: the content of one document panel. A toolbar, a path bar and a
// shell list browse the folders below one record folder; a hidden shell
// tree holds where the user is (the selected folder, back/forward, the depth
// below the record folder) and a link hub keeps tree and list on the same
// folder. Navigation never leaves the record folder: the tree is rooted
// there, so Back, Up, Backspace and the path bar all stay inside it, and
// every folder the list or the tree would move to of its own accord is asked
// about first through the hub (MayShowFolder): one whose real place, links
// resolved, lies outside the record folder is not entered; the notice line
// says where it leads instead. On a slow volume that question is answered
// on the volume's own threads and the folder entered once it is.
//
// The record folder renamed from outside is followed (the tree hears the
// rename, or the frame finds the folder again by its identity among its
// parent's entries) and the title follows its new name; removed, the
// notice line says it is gone and New Folder and Open say so too.
//
// User-interface thread only. Paths and names are whole (no 8-bit text).
// Setting RootPath raises the tree's error for a folder that does not exist
// or is a file; everything else entered from Qt runs guarded.

#include "app/RecordBounds.h"
#include "controls/fileops/FileOperation.h"
#include "controls/hub/ShellLink.h"
#include "controls/list/ShellList.h"
#include "controls/tree/ShellTree.h"
#include "dialog/form/VtShellDialog.h"
#include "framework/ImageList.h"
#include "widgets/VtLabel.h"
#include "widgets/VtPanel.h"
#include "widgets/VtToolBar.h"

#include <QList>
#include <QMenu>
#include <QStringList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTimer;

namespace platform {
class ClosableRelay;
}

namespace app {

class TFDFrame : public QWidget {
    Q_OBJECT
public:
    explicit TFDFrame(QWidget* parent = nullptr);
    ~TFDFrame() override;

    // Components, named as in the frame's layout.
    widgets::TVtToolBar* ToolBar1 = nullptr;
    widgets::TVtPanel* pathPanel = nullptr;
    // One line below the path bar, shown only while it has something to say.
    widgets::TVtLabel* noticeLabel = nullptr;
    controls::TZavShellList* ShellList = nullptr;
    controls::TZavShellTree* ShellTree = nullptr;  // hidden: the navigation model
    controls::TZavShellLink* ShellLink = nullptr;
    framework::ImageList* ToolbarImages = nullptr;
    QMenu* ItemsMenu = nullptr;
    QMenu* DropMenu = nullptr;
    // Add: the dialog that picks the files and the copy that brings them in.
    dialog::TVtOpenDialog* AddFileDialog = nullptr;
    controls::TZavFileOperation* FileOperation = nullptr;

    widgets::TVtToolButton* tbbMoveBack = nullptr;
    widgets::TVtToolButton* tbbMoveForward = nullptr;
    widgets::TVtToolButton* tbbGoUp = nullptr;
    widgets::TVtToolButton* tbbNewFolder = nullptr;
    widgets::TVtToolButton* tbbAdd = nullptr;
    widgets::TVtToolButton* tbbOpen = nullptr;
    widgets::TVtToolButton* tbbEdit = nullptr;
    widgets::TVtToolButton* tbbDelete = nullptr;
    widgets::TVtToolButton* tbbViewThumbnails = nullptr;
    widgets::TVtToolButton* tbbIcons = nullptr;
    widgets::TVtToolButton* tbbListView = nullptr;
    widgets::TVtToolButton* tbbReportView = nullptr;

    // The record folder; setting it roots the tree there (raises for a
    // missing folder or a file, leaving the frame unrooted).
    QString RootPath() const { return m_rootPath; }
    void SetRootPath(const QString& path);
    // The record folder that is not there (a record of the last session
    // removed since): nothing is shown and the notice line says it is gone;
    // made again, the panel roots there on the next refresh.
    void SetGoneRootPath(const QString& path);
    // The panel's title; only the path bar's rebuild follows from it.
    QString Title() const { return m_title; }
    void SetTitle(const QString& title);
    // The selected folder's path as last applied; empty before rooting.
    QString CurrentPath() const { return m_currentPath; }
    // The selected folder's display names from the record folder down.
    QStringList PathNodes() const;
    // Those names, each followed by the path bar's separator.
    QString DisplayPath() const { return m_displayPath; }
    // Depth of the folder of the last tree change (record folder 0, none -1).
    int FolderLevel() const { return m_folderLevel; }
    // What the notice line says; empty while it is hidden.
    QString Notice() const;
    // The record folder is gone (removed, or moved where it was not found).
    bool RecordGone() const { return m_recordGone; }
    // Shows a folder of the record (the record folder or one below it) and
    // selects the items of those names in it once it is listed, the first
    // scrolled into view. A folder outside the record is refused as the
    // tree refuses it (the notice line says why); false then, or when the
    // folder cannot be found.
    bool ShowFolder(const QString& path, const QStringList& selectNames = {});
    // Whether the panel may show the folder: the record folder and what
    // lies really below it. Says why not on the notice line. On a slow
    // volume a folder not checked yet is refused for now and checked on the
    // volume's threads; the tree selects it when the answer lets it in.
    bool MayShowFolder(shell::PCItemIDList folder);

    // ---- What the workspace window asks --------------------------------------
    // Selected items, the parent-folder entry left out.
    int SelectedCount();
    // Empty, the one selected item's name, or "(multiple)".
    QString SelectedFileText();
    // DisplayPath when anything is selected, else empty.
    QString SelectedPathText();
    // The selection's size in KiB, rounded up as the details column rounds;
    // vanished objects add nothing.
    qint64 SelectedSizeKB();
    // That size as the details column writes it; empty when nothing is selected.
    QString SelectedSizeText();
    // Opens the selected document or enters the selected folder; says so
    // on the notice line when the record folder or the item is gone.
    void OpenSelected();
    // Opens the selected documents with their types' default applications,
    // for editing the record's own files.
    void EditSelected();
    // Opens a read-only copy of the one selected document (ReadOnlyCopy.h),
    // so nothing its application does reaches the record; a folder is entered.
    void OpenReadOnlySelected();
    // The path of the one selected document; empty for none, several or a folder.
    QString SelectedDocumentPath();
    // The paths of the selected documents (folders left out).
    QStringList SelectedDocumentPaths();
    // Moves the selected items to the trash.
    void DeleteSelected();
    // DeleteSelected from the next turn of the event loop: its confirmation
    // waits for the user, and a screen reader's press must return first.
    void PostDeleteSelected();
    // Lets the user pick files and copies them into the folder shown.
    void AddFiles();
    // AddFiles from the next turn of the event loop: what runs a modal
    // dialog from a click or a screen reader's press must let that press
    // return first, or the reader waits for its answer until the dialog
    // closes.
    void PostAddFiles();
    // Copies the files into the folder; conflicts and errors are asked in
    // the file operation's own dialogs, nothing is replaced unasked.
    void CopyFilesTo(const QStringList& files, const QString& folder);

    // ---- Finding documents ------------------------------------------------------
    // Ctrl+F (the window's, for the panel worked in last) opens a search
    // line over the list: what is typed is looked for
    // in the names (and, unless "Names only", the words) of the documents
    // in the folder shown and below it, or in the whole workspace. Typing
    // searches after a short pause (Enter at once) and replaces the search
    // running; the results stream into the list as a search folder, and
    // Escape or closing the line shows the folder again.
    QWidget* searchBar = nullptr;
    QLineEdit* searchEdit = nullptr;
    QComboBox* searchScope = nullptr;    // 0: this folder and below, 1: the whole workspace
    QCheckBox* searchNamesOnly = nullptr;
    widgets::TVtLabel* searchStatus = nullptr;  // the line under the results
    static constexpr int kSearchPauseMs = 400;

    // The workspace root, for searches of the whole workspace; the record
    // folder's parent until set.
    QString WorkspacePath() const;
    void SetWorkspacePath(const QString& path) { m_workspacePath = path; }
    void OpenSearch();
    void CloseSearch();
    // Starts the search the line holds now (the pause cut short).
    void StartSearch();
    // Whether the list shows this panel's search.
    bool ShowsSearch() const;
    // What the line under the results says.
    QString SearchStatus() const;

    // The path bar's separator between folder names (docs/platform.md).
    static QString PathSeparator() { return QStringLiteral(" / "); }
    static QString PathBarLead() { return QStringLiteral("Documents in  "); }

    // The keyboard focus moved into the frame / out of it.
    std::function<void(TFDFrame* sender)> OnEnter;
    std::function<void(TFDFrame* sender)> OnExit;

    // Raised when the list's selection changes, or the selected items do
    // (after the buttons follow).
    std::function<void(TFDFrame* sender)> OnListChange;
    // Raised when the title followed the record folder to a new name.
    std::function<void(TFDFrame* sender)> OnTitleChange;

    void UpdateButtons();
    void SelectThumbnails(bool on);
    void SelectViewStyle(framework::ViewStyle style);

private:
    void ShowViewButtons();
    void QueueListChange();
    void createComponents();
    void createToolbar();
    void createShellControls();
    void createAddComponents();

    void ShellTreeChange(framework::TreeNode* node);
    void ApplyCurrentPath(const QString& path);
    void RebuildPathNodes();
    void RebuildPathBar();
    void PathLabelClick(widgets::TVtLabel* label);
    void DeleteButtonClick();
    void NewFolderButtonClick();
    void FocusChanged(QWidget* old, QWidget* now);
    void createSearchBar();
    void SearchTyped();
    void SayHowSearchGoes();
    // A found folder is shown where it really is: the search ends first.
    void ShowFoundFolder(const QString& path);
    bool MayShowSearch(shell::PCItemIDList folder);

    // The notice line.
    void SayNotice(const QString& text);
    void ClearNotice();
    // The record folder: whether it is still there (a slow volume is not
    // asked: the tree's watcher tells); when it is not, follows it to its
    // new name in the same parent or says it is gone.
    bool CheckRecord();
    void QueueRecordCheck();
    void SayRecordGone();
    void RecordMoved(const QString& path);
    void RememberRecord();
    // Answers of a check made on a slow volume's threads.
    void FolderChecked(const QString& path, shell::PCItemIDList folder, const FolderReach& reach);
    void SayLeadsOutside(const QString& path, const FolderReach& reach);

    QString m_rootPath;
    QString m_title;
    QString m_currentPath;
    QString m_displayPath;
    int m_folderLevel = 0;
    FolderIdentity m_recordIdentity;
    bool m_recordGone = false;
    bool m_recordCheckQueued = false;
    bool m_listChangeQueued = false;
    bool m_rerooting = false;
    // Folders on a slow volume found to lie inside the record; they and
    // their ancestors are let in without asking the server again.
    QStringList m_checkedInside;
    // Folders being checked on a slow volume's threads.
    QStringList m_checking;
    std::shared_ptr<platform::ClosableRelay> m_relay;
    struct PathEntry {
        QString text;
        framework::TreeNode* node;  // checked with the tree before use
    };
    QList<PathEntry> m_pathNodes;

    QString m_workspacePath;
    QTimer* m_searchTimer = nullptr;
    // The search folder the panel shows or is about to show, and the
    // folder it was started over, shown again when the search ends.
    std::shared_ptr<platform::ItemIdList> m_searchList;
    std::shared_ptr<platform::ItemIdList> m_searchedFolder;
    bool m_searchSlow = false;
    int m_unreadable = 0;
    QStringList m_unreadableFirst;
    bool m_statusQueued = false;
    QObject* m_searchPaintLog = nullptr;  // only with VANTREL_SEARCH_PAINT_LOG
};

}  // namespace app
