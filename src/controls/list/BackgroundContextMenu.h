#pragma once

// TZavBackgroundContextMenu: the menu of a shell list's empty area when the
// application gives the list no BackgroundPopupMenu. View modes, sorting by
// column, Refresh, Paste, Paste Link, a New submenu (Folder, Link and one
// entry per file of the user's Templates folder) and the folder's
// Properties. A new file or folder opens its name for editing at once.
//
// User-interface thread only. The menu belongs to its list and acts on it
// only while it exists. Errors of its commands are shown (with the list's
// ShowErrorMessages) and answered, never thrown out of a menu click.

#include "controls/list/NewFileMenuItem.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace controls {

class TZavShellList;

class TZavBackgroundContextMenu : public QMenu {
    Q_OBJECT
public:
    enum ViewEntry { veThumbnails, veIcons, veList, veDetails };

    // Owned by (and a child of) `list`. The Templates folder is read here,
    // once: only its listing, no file is opened.
    explicit TZavBackgroundContextMenu(TZavShellList* list);

    TZavShellList* List() const { return m_list; }

    // Refills the arrange submenu from the list's columns (when it exists).
    void RebuildSortEntries();
    // The states of one popup: New only in a folder of the file system that
    // exists, Paste and Paste Link only with files on the clipboard, the
    // current view and sort column checked.
    void UpdateStates();

    // ---- Entries -----------------------------------------------------------------
    QAction* ViewAction(ViewEntry entry) const { return m_view[entry]; }
    QMenu* ArrangeMenu() const { return m_arrange; }
    QAction* RefreshAction() const { return m_refresh; }
    QAction* PasteAction() const { return m_paste; }
    QAction* PasteLinkAction() const { return m_pasteLink; }
    QMenu* NewMenu() const { return m_new; }
    QAction* NewFolderAction() const { return m_newFolder; }
    QAction* NewLinkAction() const { return m_newLink; }
    const std::vector<TZavNewFileMenuItem*>& NewFileItems() const { return m_newFiles; }
    QAction* PropertiesAction() const { return m_properties; }

    // ---- Commands ----------------------------------------------------------------
    // Creates a file of the item's kind in the list's folder under the first
    // free name of TypeName + TypeKey, "TypeName (2)" + TypeKey, ..., from
    // the template or empty, then selects it and opens its name for
    // editing. The new file's path, or empty when none was made.
    QString NewFile(const TZavNewFileMenuItem& item);
    // A link in the list's folder to each file on the clipboard, named like
    // the file (then "name (2)", ...): nothing existing is replaced. The
    // messages of the links that could not be made, also shown with
    // ShowErrorMessages.
    QStringList PasteLinks();
    // Asks for a target (ChooseLinkTarget) and makes a link to it in the
    // list's folder, whose name then opens for editing. The link's path, or
    // empty.
    QString NewLink();
    // The target of New > Link: a file dialog unless replaced (tests).
    // An empty answer makes nothing.
    std::function<QString(QWidget* owner, const QString& folder)> ChooseLinkTarget;

private:
    void BuildViewEntries();
    void BuildNewEntries();
    void AddNewFileItems();
    // Selects the new object's item and opens its caption for editing.
    void StartRename(const QString& path);
    // Shows `message` when the list shows error messages.
    void Report(const QString& message) const;

    QPointer<TZavShellList> m_list;
    std::array<QAction*, 4> m_view{};
    QMenu* m_arrange = nullptr;
    QAction* m_refresh = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_pasteLink = nullptr;
    QMenu* m_new = nullptr;
    QAction* m_newFolder = nullptr;
    QAction* m_newLink = nullptr;
    std::vector<TZavNewFileMenuItem*> m_newFiles;
    QAction* m_properties = nullptr;
};

}  // namespace controls
