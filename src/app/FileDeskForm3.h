#pragma once

#include "app/FDFrame.h"
#include "app/RootFolder.h"
#include "app/ToolbarImages.h"
#include "app/entry/LocationRequest.h"
#include "app/session/SessionFile.h"
#include "controls/fileops/FileJobsStrip.h"
#include "controls/thumbnail/ThumbnailImage.h"
#include "framework/ImageList.h"
#include "widgets/VtLabel.h"
#include "widgets/VtLinkLabel.h"
#include "widgets/VtPanel.h"
#include "widgets/VtSizePanel.h"
#include "widgets/VtTabStrip.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace app {

class RecordFinder;

// The workspace window: an inert tab strip across the top, the left column
// with the Common Actions, Additional Folders and Selected File Info boxes,
// and the host panel FDHost that receives the document panels.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(const RootFolderSearch& search = RootFolderSearch::fromEnvironment(),
                    QWidget* parent = nullptr);
    ~TForm3() override;

    // Components of the window, named as in its layout table. All are owned
    // by the window (Qt parent chain).
    widgets::TVtPanel* Panel1 = nullptr;
    widgets::TVtTabStrip* TabControl1 = nullptr;
    widgets::TVtPanel* Panel2 = nullptr;
    widgets::TVtPanel* Panel4 = nullptr;
    widgets::TVtLabel* Label4 = nullptr;
    widgets::TVtLabel* lblActionOpen = nullptr;
    widgets::TVtLabel* lblActionEdit = nullptr;
    widgets::TVtLabel* lblActionAdd = nullptr;
    widgets::TVtLabel* lblActionDelete = nullptr;
    widgets::TVtLabel* lblActionCopy = nullptr;
    widgets::TVtLabel* lblActionPaste = nullptr;
    widgets::TVtPanel* Panel6 = nullptr;
    widgets::TVtLabel* Label1 = nullptr;
    widgets::TVtLabel* Label12 = nullptr;
    widgets::TVtLinkLabel* linkOpenOrder = nullptr;
    widgets::TVtLinkLabel* linkOpenCompany = nullptr;
    widgets::TVtLinkLabel* linkOpenEstimate = nullptr;
    widgets::TVtLinkLabel* linkOpenStore = nullptr;
    widgets::TVtPanel* Panel5 = nullptr;
    widgets::TVtLabel* Label2 = nullptr;
    widgets::TVtLabel* lblSelectedPath = nullptr;
    widgets::TVtLabel* lblSelectedFile = nullptr;
    widgets::TVtLabel* lblSelectedSize = nullptr;
    widgets::TVtLabel* Label6 = nullptr;
    widgets::TVtPanel* FDHost = nullptr;
    // The job tracker under the panels: the file work of the program's
    // runner that runs in the background. Hidden while there is none.
    controls::FileJobsStrip* JobsStrip = nullptr;
    framework::ImageList* ToolbarImages = nullptr;  // non-visual: two 16 x 16 images

    // The open document panels, left to right in order of creation. Not
    // owning: the window owns the panels. Exists from FormCreate to
    // FormDestroy.
    std::unique_ptr<QList<QWidget*>> Panels;
    // Full path of the workspace root folder, no trailing separator. Set
    // before the search, so it holds the last candidate when none exists.
    QString RootFolder;

    // Gives every panel in Panels the same width of FDHost: all but the last
    // aligned left, the last one aligned client so it takes the remainder.
    void LayoutPanels();

    // ---- Document panels (DocumentPanels.cpp) ------------------------------------
    // The frame that last received the keyboard focus, and the hub hooked last.
    QPointer<TFDFrame> ActiveFrame;
    QPointer<controls::TZavShellLink> ActiveShellLink;
    // The preview of the selected file, below Label6.
    controls::TZavThumbnailImage* ThumbnailImage = nullptr;
    // Numbers the panels of the process: never reused, also not after a
    // panel failed to open.
    static int PanelCounter;

    void OpenOrderPanel();
    void OpenCompanyPanel();
    void OpenEstimatePanel();
    void OpenStorePanel();
    // Builds a panel rooted at the folder and places it after the others.
    // Raises the tree's error when the folder is missing or a file; nothing
    // is placed then.
    void OpenFolderPanel(const QString& path, const QString& title);

    // ---- Records by their folder (DocumentPanels.cpp) ------------------------------
    // The open panel rooted at that folder (paths compared exactly), or none.
    QWidget* PanelOfFolder(const QString& folder) const;
    // Gives the panel's frame the keyboard focus, which makes it active.
    void FocusPanel(QWidget* panel);
    // Focuses the panel already open on the folder, or opens one after the
    // others titled RecordTitle (which becomes active when the focus enters
    // it, as any panel). Raises as OpenFolderPanel does; returns
    // the panel.
    QWidget* OpenRecordPanel(const QString& folder);
    // The title of a panel on the folder: the designed titles of the four
    // sample records, the folder's name for every other one.
    QString RecordTitle(const QString& folder) const;

    // ---- The record finder (RecordFinderBox.cpp) -------------------------------------
    // Puts the keyboard focus into the "Open record…" field (Ctrl+L).
    void FocusRecordFinder();
    // The field at the top of the Additional Folders box.
    RecordFinder* RecordFinderField = nullptr;
    // Makes the field, below Label1, and its shortcut.
    void CreateRecordFinder();
    // A record panel was opened or focused: the record is first among the
    // recent ones.
    void NoteRecordOpened(const QString& folder);

    // ---- The session (WorkspaceSession.cpp) -----------------------------------------
    // Opens the panels of the last session again; false when there was
    // none to restore (the first record panel opens instead).
    bool RestoreSession();
    // Keeps the window and its panels for the next start.
    void SaveSession();
    // Reads the last session and gives the window its size and place (on a
    // screen of today); before the window is first shown.
    void PlaceWindowAsLeft();

    // ---- Places handed over by the command line and other programs (Locations.cpp)
    // Paths (records, folders, files) to open at start-up in place of the
    // restored session; set before the window is shown.
    void SetStartupLocations(const QStringList& paths);
    // Opens each path: a record folder or anything below one in its
    // record's panel (files selected in their folder), a folder outside
    // the workspace in a panel of its own. Says what cannot be opened.
    void ShowLocations(const QStringList& paths);
    // What other programs and the command line asked for: the window comes
    // to the front, and the requests are carried out once it has started.
    void TakeRequests(const QList<entry::LocationRequest>& requests);
    // Carries one request out: places checked (on a slow volume by its own
    // threads), then shown or their Properties opened; a modeless box says
    // what could not be.
    void ShowRequest(const entry::LocationRequest& request);
    // Shows the folder in its record's panel, or in a panel of its own when
    // it lies in no record, and selects the names there once listed. False
    // when the panel refuses the folder; raises as OpenFolderPanel does.
    bool ShowPlace(const QString& folder, const QStringList& names);
    // One modeless box with every line; nothing for none.
    void SayPlaceProblems(const QStringList& problems);
    widgets::TVtSizePanel* CreateFolderPanel(QObject* owner, QWidget* parent, const QString& title,
                                             const QString& path);
    // Takes the panel out of the host now and frees it later.
    void RemovePanel(QWidget* panel);
    void ClosePanel(QWidget* panel);
    // The frame inside a document panel.
    static TFDFrame* FrameOf(QWidget* panel);

    void SetActiveFrame(TFDFrame* frame);
    void HookShellLink(controls::TZavShellLink* link);
    // Refreshes the Selected File Info labels and the action labels from
    // the active frame.
    void UpdateSelectionInfo();
    // Opens the first record panel and refreshes the side column. Runs once,
    // right after the window's first paint, so the window appears at once
    // and the panel fills in while the user already sees it.
    void StartupActions();
    bool StartupDone() const { return m_startupDone; }

    // Client size and fonts of the window as designed.
    static constexpr int kClientWidth = 941;
    static constexpr int kClientHeight = 665;
    static constexpr int kFontPixels = 11;       // the window font, 8 pt
    static constexpr int kSmallFontPixels = 9;   // the info labels, 7 pt

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // While file work runs, closing asks first; the window closes once the
    // cancelled work has cleaned up.
    void closeEvent(QCloseEvent* event) override;

private:
    void createComponents();
    void createActionsBox();
    void createFoldersBox();
    void createSelectionBox();

    void FormCreate();
    void FormDestroy();
    void FormResize();
    void connectActions();

    void createJobsStrip();
    void askToCloseDuringWork();

    QPointer<controls::FileJobs> m_jobs;
    QPointer<QWidget> m_closeQuestion;
    bool m_closeWhenWorkEnds = false;
    RootFolderSearch m_search;
    QStringList m_startupLocations;
    QList<entry::LocationRequest> m_pendingRequests;
    void ShowPendingRequests();
    // The last session, read before the first show, restored once.
    std::optional<Session> m_session;
    // While set, a record folder that is not there gets a panel saying so.
    bool m_keepGonePanels = false;
    bool m_startupPending = false;
    bool m_startupDone = false;
};

}  // namespace app
