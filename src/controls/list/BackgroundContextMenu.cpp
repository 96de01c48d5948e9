// The layout of TZavBackgroundContextMenu and its states before a popup.
// Captions are the shell's menu texts where the program has them.
#include "controls/list/BackgroundContextMenu.h"

#include "controls/fileops/FileWorkHistory.h"
#include "controls/list/ShellList.h"
#include "framework/ErrorBox.h"
#include "platform/filetypes/IconStore.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ClipboardTransfer.h"
#include "platform/uiobjects/NewFileTemplates.h"
#include "shell/ShellFolders.h"
#include "shell/ShellState.h"
#include "shell/SystemImageList.h"

#include <QActionGroup>
#include <QFileDialog>
#include <QHash>

namespace controls {

using framework::ViewStyle;

namespace {

QIcon smallIcon(int index)
{
    // The icon is empty when there is no system image list or the index is negative, so the entry
    // shows without an icon.
    return shell::SystemImages && index >= 0 ? shell::SystemImages->icon(index) : QIcon();
}

// The caption of a template: the name of its file type, unless that says
// nothing about this template (no extension, an unknown type, or a type
// that another template shares); then the template's own stem.
QString templateCaption(const platform::NewFileTemplate& entry, const QHash<QString, int>& typeCounts)
{
    // A template without an extension always uses its stem.
    if (entry.extension.isEmpty())
        return entry.stem;
    const QString typeName = shell::TZavSystemImageList::TypeNameOfExtension(entry.extension);
    // Example: two templates of the same type would share one caption, so both fall back to their
    // stems instead.
    if (typeName.isEmpty() || typeCounts.value(typeName) > 1)
        return entry.stem;
    return typeName;
}

}  // namespace

TZavBackgroundContextMenu::TZavBackgroundContextMenu(TZavShellList* list) : QMenu(list), m_list(list)
{
    // The default chooser is a file dialog opened at the list's folder; it can be replaced before
    // use.
    ChooseLinkTarget = [](QWidget* owner, const QString& folder) {
        return QFileDialog::getOpenFileName(owner, tr("Link To"), folder);
    };
    BuildViewEntries();
    // The ':' is stripped from the shell text before it becomes the submenu caption.
    m_arrange = addMenu(shell::ShellMenuText(50690).remove(QLatin1Char(':')));
    // The entries are filled here from the list's columns, and filled again by UpdateStates before
    // every popup.
    RebuildSortEntries();
    m_refresh = addAction(shell::ShellMenuText(5268));
    connect(m_refresh, &QAction::triggered, this, [this] {
        // framework::guarded wraps each command of this menu. m_list is a QPointer and may read
        // null once the list is gone.
        framework::guarded([this] {
            if (m_list)
                m_list->FullRefresh();
        });
    });
    addSeparator();
    m_paste = addAction(shell::ShellMenuText(33562));
    connect(m_paste, &QAction::triggered, this, [this] {
        framework::guarded([this] {
            if (m_list)
                m_list->InvokeCommandOnFolder(QStringLiteral("paste"));
        });
    });
    // No shell text names this entry on Linux: the caption is ours.
    m_pasteLink = addAction(tr("Paste &Link"));
    // The list of failures that PasteLinks returns is dropped here, because PasteLinks has already
    // reported it.
    connect(m_pasteLink, &QAction::triggered, this, [this] { framework::guarded([this] { PasteLinks(); }); });
    addSeparator();
    BuildNewEntries();
    addSeparator();
    m_properties = addAction(shell::ShellMenuText(33555));
    connect(m_properties, &QAction::triggered, this, [this] {
        framework::guarded([this] {
            if (m_list)
                m_list->InvokeCommandOnFolder(QStringLiteral("properties"));
        });
    });
}

void TZavBackgroundContextMenu::BuildViewEntries()
{
    QMenu* view = addMenu(shell::ShellMenuText(33585));
    // Each pair is a text id and a view; the order of this table is the order of the submenu.
    const struct {
        int textId;
        ViewEntry entry;
    } entries[] = {{16384, veThumbnails}, {33577, veIcons}, {33579, veList}, {33580, veDetails}};
    for (const auto& e : entries) {
        QAction* action = view->addAction(shell::ShellMenuText(e.textId));
        // Radio entries without automatic checking: UpdateStates checks
        // the view the list really shows.
        action->setCheckable(true);
        // m_view is indexed by ViewEntry, whose four values 0 to 3 match the size of the array.
        m_view[e.entry] = action;
        connect(action, &QAction::triggered, this, [this, entry = e.entry] {
            framework::guarded([this, entry] {
                if (!m_list)
                    return;
                switch (entry) {
                // The thumbnails entry calls SetThumbnails rather than setting a view style.
                case veThumbnails: m_list->SetThumbnails(true); break;
                case veIcons: m_list->SetViewStyle(ViewStyle::Icon); break;
                case veList: m_list->SetViewStyle(ViewStyle::List); break;
                case veDetails: m_list->SetViewStyle(ViewStyle::Report); break;
                }
            });
        });
    }
    addSeparator();
}

void TZavBackgroundContextMenu::BuildNewEntries()
{
    m_new = addMenu(shell::ShellMenuText(30315));
    m_newFolder = m_new->addAction(smallIcon(shell::TZavSystemImageList::FolderIconIndex()),
                                   shell::ShellMenuText(30317));
    connect(m_newFolder, &QAction::triggered, this, [this] {
        framework::guarded([this] {
            if (m_list)
                m_list->CreateNewFolder(QString(), true);
        });
    });
    m_newLink = m_new->addAction(
        smallIcon(platform::IconStore::instance().indexOf(QStringLiteral("emblem-symbolic-link|inode-symlink"))),
        shell::ShellMenuText(30318));
    connect(m_newLink, &QAction::triggered, this, [this] { framework::guarded([this] { NewLink(); }); });
    m_new->addSeparator();
    // The template entries follow the separator after Folder and Link.
    AddNewFileItems();
}

void TZavBackgroundContextMenu::AddNewFileItems()
{
    // When no Templates folder is known, the New submenu keeps only Folder and Link.
    const QString folder = shell::SpecialFolderPath(shell::SF_TEMPLATES);
    if (folder.isEmpty())
        return;
    const std::vector<platform::NewFileTemplate> templates =
        platform::readNewFileTemplates(platform::encodeFileName(folder));
    QHash<QString, int> typeCounts;
    // The first pass counts the templates per type name so templateCaption can spot shared types.
    // Example: a.txt and b.txt give a count of 2 for that type, so both are captioned by their
    // stems.
    for (const platform::NewFileTemplate& entry : templates)
        if (!entry.extension.isEmpty())
            ++typeCounts[shell::TZavSystemImageList::TypeNameOfExtension(entry.extension)];
    for (const platform::NewFileTemplate& entry : templates) {
        // Each item is a child of the New submenu and is also kept in m_newFiles.
        auto* item = new TZavNewFileMenuItem(m_new, platform::decodeFileName(entry.path), entry.extension,
                                             templateCaption(entry, typeCounts));
        item->setIcon(smallIcon(shell::TZavSystemImageList::IconIndexOfExtension(entry.extension, false, false)));
        // The item pointer is captured; the item lives as long as m_new, which is a child of this
        // menu.
        connect(item, &QAction::triggered, this, [this, item] { framework::guarded([this, item] { NewFile(*item); }); });
        m_new->addAction(item);
        m_newFiles.push_back(item);
    }
}

void TZavBackgroundContextMenu::RebuildSortEntries()
{
    // The entries are made anew for every popup: the old group goes too.
    qDeleteAll(m_arrange->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
    m_arrange->clear();
    if (!m_list)
        return;
    // The group makes the column entries exclusive, so only one can be checked.
    auto* group = new QActionGroup(m_arrange);
    for (int n = 0; n < m_list->columnCount(); ++n) {
        QAction* action = m_arrange->addAction(m_list->column(n).caption);
        // Each entry carries its column index twice: in its object name and as its data.
        action->setObjectName(QStringLiteral("_SortColumnPopupMenuItem%1").arg(n));
        action->setData(n);
        action->setCheckable(true);
        action->setActionGroup(group);
        connect(action, &QAction::triggered, this, [this, n] {
            framework::guarded([this, n] {
                if (m_list)
                    m_list->ChooseSortColumn(n);
            });
        });
    }
    // With no columns, the Arrange submenu is hidden rather than shown empty.
    m_arrange->menuAction()->setVisible(m_list->columnCount() > 0);
}

void TZavBackgroundContextMenu::UpdateStates()
{
    if (!m_list)
        return;
    // The list leaves a folder that vanished by itself, so a path is enough
    // here: no disk access on the user-interface thread for a popup.
    m_new->menuAction()->setVisible(!m_list->Path().isEmpty());
    // The window's file-work history, shared with its other panels: its
    // actions go in once, after the paste entries.
    FileWorkHistory* history = FileWorkHistory::of(m_list);
    // The undo and redo actions are inserted only once; later popups find them in actions() and
    // skip this step.
    if (history && !actions().contains(history->undoAction())) {
        const QList<QAction*> present = actions();
        // at is the index just after Paste Link. The new actions go before the action found there.
        // They are appended when Paste Link is missing (indexOf gives -1, so at is 0) or when
        // nothing follows it.
        const qsizetype at = present.indexOf(m_pasteLink) + 1;
        insertActions(at > 0 && at < present.size() ? present.at(at) : nullptr,
                      {history->undoAction(), history->redoAction()});
    }
    // The clipboard is read once per popup and the answer serves both paste entries.
    const bool files = platform::clipboardHasFiles();
    m_paste->setEnabled(files);
    m_pasteLink->setEnabled(files);
    // The columns may have been rebuilt since the last popup.
    RebuildSortEntries();
    const QList<QAction*> sortEntries = m_arrange->actions();
    const int sortColumn = m_list->SortColumn();
    // A negative or out-of-range sort column leaves every entry unchecked.
    if (sortColumn >= 0 && sortColumn < sortEntries.size())
        sortEntries[sortColumn]->setChecked(true);
    // This is the default for any view style not matched below.
    ViewEntry current = veIcons;
    switch (m_list->ViewStyle()) {
    // Icon style with thumbnails on counts as Thumbnails, and SmallIcon is shown as Icons.
    case ViewStyle::Icon: current = m_list->Thumbnails() ? veThumbnails : veIcons; break;
    case ViewStyle::SmallIcon: current = veIcons; break;
    case ViewStyle::List: current = veList; break;
    case ViewStyle::Report: current = veDetails; break;
    }
    for (int i = 0; i < int(m_view.size()); ++i)
        m_view[size_t(i)]->setChecked(i == current);
}

}  // namespace controls
