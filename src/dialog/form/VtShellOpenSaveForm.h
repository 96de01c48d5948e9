#pragma once

// TVtShellOpenSaveForm: the window of the file dialog. A places bar, the
// look-in combo, an optional folder tree beside the file list, the name
// and type boxes and the buttons. It wires the three shell controls
// together (combo -> tree -> list, or combo -> list), turns the list's
// selection into the name box text, and on OK turns that text into full
// paths (Files) or refuses with a message and stays open. The dialog
// components create one form per run.
//
// User-interface thread only. Failures: validation problems are shown in
// warning boxes and keep the form open; errors of the shell controls reach
// the error box through their own guarded entries. The form never changes
// the process's current directory. On OK nothing is asked of a slow
// (network) volume on this thread: a typed name in the shown folder is
// answered from the list, any other is looked up on the volume's threads
// while the form waits with its input off, Cancel working, for at most
// kServerWaitMs.

#include "dialog/form/VtOpenSaveOptions.h"
#include "dialog/form/VtPlaces.h"
#include "dialog/list/VtShellList.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;

namespace dialog {

struct TVtPathFacts;
class TVtShellCombo;
class TVtShellTree;
class TVtShellList;

class TVtShellOpenSaveForm : public QDialog {
    Q_OBJECT
public:
    enum TVtLastInput { liEdit, liList };
    using NotifyEvent = std::function<void(QObject* sender)>;

    explicit TVtShellOpenSaveForm(QWidget* parent = nullptr);
    ~TVtShellOpenSaveForm() override;

    // ---- Settings the dialog component writes and reads ----------------------
    TVtOpenSaveOptions Options() const { return m_options; }
    void SetOptions(TVtOpenSaveOptions options);
    QString Filter() const { return m_filter; }
    void SetFilter(const QString& filter);
    // 1-based; 0 when the type box is empty.
    int FilterIndex() const;
    void SetFilterIndex(int index);
    QString InitialDir() const { return m_initialDir; }
    void SetInitialDir(const QString& folder);
    QString DefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(const QString& extension) { m_defaultExt = extension; }
    // While shown: the first validated name (empty until OK was validated);
    // otherwise the name box text.
    QString FileName() const;
    void SetFileName(const QString& name);
    // The validated full paths, in the order they were given.
    QStringList Files() const { return m_selections; }
    // Negative: the tree pane takes its default width when shown.
    int SplitterPosition() const;
    void SetSplitterPosition(int position);
    void ApplyButtonGlyphs(bool show);

    NotifyEvent OnTypeChanged;
    NotifyEvent OnFolderChanged;
    NotifyEvent OnSelectionChanged;
    NotifyEvent OnFormShow;
    NotifyEvent OnFormClose;
    std::function<void(QObject* sender)> OnFormHelp;

    // ---- Operations -------------------------------------------------------
    void ShowTree(bool show);
    bool TreeShown() const;
    // Turns the typed text into full paths in Files; false (with a message
    // shown, or a folder opened) keeps the form open.
    bool ValidateFileNames(const QString& text);
    bool CheckFileName(const QString& path);
    // How long OK waits for the server of a slow volume to tell about a
    // typed name before saying it does not answer.
    static constexpr int kServerWaitMs = 10000;
    void SetServerWaitMs(int ms) { m_serverWaitMs = ms; }
    // OK waits for a server (the form's input is off, Cancel works).
    bool IsChecking() const { return m_checking != nullptr; }
    // Filters the list by a pattern the user typed.
    void ApplyUserFilter(const QString& pattern);
    QString UserFilter() const { return m_userFilter; }
    void GoToPlace(int index);
    void UpdatePlaceButtons();
    const std::vector<TVtPlaceData>& Places() const { return m_places; }
    bool IsRunning() const { return m_running; }
    TVtLastInput LastInput() const { return m_lastInput; }

    // ---- The controls (tests and the component reach them) ----------------
    TVtShellCombo* ShellCombo() const { return m_combo; }
    TVtShellTree* ShellTree() const { return m_tree; }
    TVtShellList* ShellList() const { return m_list; }
    QLineEdit* FileNameEdit() const { return m_fileName; }
    QComboBox* FileTypes() const { return m_fileTypes; }
    QCheckBox* ReadOnlyBox() const { return m_readOnly; }
    QPushButton* OpenButton() const { return m_open; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* HelpButton() const { return m_help; }
    QToolButton* PlaceButton(int index) const;
    QToolButton* UpButton() const { return m_up; }
    QToolButton* TreeButton() const { return m_showTree; }
    QToolButton* ListButton() const { return m_listView; }
    QToolButton* DetailsButton() const { return m_detailsView; }
    QToolButton* NewFolderButton() const { return m_newFolder; }
    QMenu* ListMenu() const { return m_menu; }
    QLabel* LookInLabel() const { return m_lookIn; }
    // Under the list: what it shows and what the filter and the hidden-file
    // rule leave out, with a toggle that shows those greyed.
    QLabel* StatusLine() const { return m_status; }
    QToolButton* ShowExcludedButton() const { return m_showExcluded; }
    static QString StatusText(const TVtCustomShellList::TVtListCounts& counts, const QString& filter);

    // Refills the combo, the list and the linked tree.
    void RefreshAll();
    // The view of the list: 2 list, 3 details (0 and 1 are not offered).
    void SetViewStyle(int style);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createControls();
    void createMenu();
    void layOutControls();
    // Builds the places bar (again, after a volume came or went).
    void loadPlaces();
    void localizeTexts();
    void applyListFilter(const QString& mask);
    void fileTypeChosen();
    void listSelectionChanged();
    void listFolderChanged();
    void updateStatusLine();
    void newFolder();
    void toggleLookInDropDown();
    void applySplitter();
    bool openIfFolder(const QString& path, const TVtPathFacts& facts);
    // The facts of a typed path; false (with a message when the server did
    // not answer) when the user cancelled or nothing could be learned.
    bool pathFacts(const QString& path, bool resolveLinks, TVtPathFacts& facts);
    bool listedFacts(const QString& path, TVtPathFacts& facts) const;
    bool waitForFacts(const QString& volume, const QString& path, bool resolveLinks, TVtPathFacts& facts);
    QString applyDefaultExtension(const QString& path);
    QString selectedTypeMask() const;
    QString currentFolderPath() const;

    TVtOpenSaveOptions m_options = 0;
    QString m_filter;
    QString m_initialDir;
    QString m_defaultExt;
    QString m_userFilter;
    QStringList m_selections;
    std::vector<TVtPlaceData> m_places;
    int m_splitterPosition = -1;
    TVtLastInput m_lastInput = liList;
    bool m_running = false;
    bool m_shownOnce = false;
    bool m_settingName = false;
    unsigned m_volumeWatchId = 0;
    int m_serverWaitMs = kServerWaitMs;
    // The loop OK runs while a server is asked; Cancel leaves it.
    QEventLoop* m_checking = nullptr;
    bool m_checkCancelled = false;

    QWidget* m_placesBar = nullptr;
    std::vector<QToolButton*> m_placeButtons;
    QLabel* m_lookIn = nullptr;
    TVtShellCombo* m_combo = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_desktop = nullptr;
    QToolButton* m_newFolder = nullptr;
    QToolButton* m_showTree = nullptr;
    QToolButton* m_listView = nullptr;
    QToolButton* m_detailsView = nullptr;
    QSplitter* m_splitter = nullptr;
    TVtShellTree* m_tree = nullptr;
    TVtShellList* m_list = nullptr;
    QLabel* m_fileNameLabel = nullptr;
    QLabel* m_fileTypesLabel = nullptr;
    QLineEdit* m_fileName = nullptr;
    QComboBox* m_fileTypes = nullptr;
    QCheckBox* m_readOnly = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    QMenu* m_menu = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_showExcluded = nullptr;
};

}  // namespace dialog
