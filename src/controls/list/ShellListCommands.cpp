// Commands of TZavShellList: selection queries, shell verbs on the
// selection or the folder, opening items, new folders, in-place rename and
// the item context menu. Verbs run through the list's browser, so documents
// go to the replaceable document launcher and file work to the replaceable
// file-operation runner; nothing is executed here.
#include "controls/list/ShellList.h"

#include "controls/views/ClipboardPaste.h"
#include "controls/fileops/FileWorkHistory.h"
#include "framework/ErrorBox.h"
#include "framework/Exceptions.h"
#include "framework/MessageDialog.h"
#include "platform/changes/ChangeReport.h"
#include "platform/changes/ChangeService.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "platform/uiobjects/ClipboardTransfer.h"
#include "platform/uiobjects/ShellTransferFormats.h"
#include "shell/FileFacts.h"
#include "shell/IdList.h"
#include "shell/NewFolder.h"
#include "shell/PathShape.h"
#include "shell/PathText.h"
#include "shell/ShellBrowserError.h"
#include "shell/ShellState.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace controls {

using namespace shell;

namespace {

bool sameVerb(const QString& verb, const char* name) { return verb.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

void reportDeleted(TZavShellList& list, const QStringList& deleted)
{
    if (!deleted.isEmpty())
        list.OperationDone(OperationBit(sopDelete) | OperationBit(sopRemove), deleted, QString());
}

// A paste copies unless its first file is gone afterwards (it was moved).
TZavShellOperations pasteOperations(const QStringList& names)
{
    const TZavShellOperation kind = !names.isEmpty() && PathExists(names.first()) ? sopCopy : sopMove;
    return OperationBit(kind) | OperationBit(sopPaste) | OperationBit(sopAdd);
}

}  // namespace

// ---- Selection queries ---------------------------------------------------------------

QStringList TZavShellList::SelectedPaths()
{
    const QString folder = Path();
    QStringList paths;
    if (folder.isEmpty()) {
        // Items of a folder without a path (a search's results) name their
        // files by their own absolute lists.
        for (const framework::RowRange& range : selectedRanges())
            for (int row = range.first; row <= range.last; ++row) {
                TZavShellListItem* item = ShellItem(row);
                if (!item->IsParentFolderItem())
                    if (const QString path = PathFromIDList(item->AbsoluteIdList()); !path.isEmpty())
                        paths.append(path);
            }
        return paths;
    }
    for (const QString& name : SelectedFiles())
        paths.append(folder + name);
    return paths;
}

qint64 TZavShellList::SelectedSize()
{
    qint64 total = 0;
    for (const framework::RowRange& range : selectedRanges()) {
        for (int row = range.first; row <= range.last; ++row) {
            TZavShellListItem* it = ShellItem(row);
            if (it->IsParentFolderItem())
                continue;
            PositionBrowser(*it);
            // An object that vanished since it was listed adds nothing (its
            // size reads -1).
            total += std::max<qint64>(0, Browser()->FileSize());
        }
    }
    return total;
}

void TZavShellList::SelectAllItems()
{
    selectAll();
    setFocus();
}

void TZavShellList::RemoveSelectedItems()
{
    const std::vector<framework::ListItem*> doomed = selectedItems();
    beginUpdate();
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        if (OnDeletion)
            OnDeletion(this, static_cast<TZavShellListItem&>(**it));
        deleteItem(*it);
    }
    endUpdate();
}

// ---- Verbs -------------------------------------------------------------------------------

void TZavShellList::BindShownFolder()
{
    // Opening an item or preparing one selected item may have left the
    // browser on another folder; names are relative to the shown one.
    if (m_folderIdList)
        Browser()->SetFolderIDList(m_folderIdList);
}

void TZavShellList::PrepareSelection()
{
    const int selected = selectedCount();
    if (selected == 0)
        return;
    if (selected == 1) {
        if (TZavShellListItem* it = SelectedItem(); it && !it->IsParentFolderItem())
            Browser()->SetAbsoluteIDList(it->AbsoluteIdList());
        return;
    }
    // The browser may have been moved to an item's own folder: the names
    // are relative to the shown folder.
    BindShownFolder();
    Browser()->MultiObjects() = SelectedFiles();
}

void TZavShellList::SetRenameHook()
{
    if (ReadOnly()) {
        Browser()->OnRename = nullptr;
        return;
    }
    Browser()->OnRename = [this](QObject*) {
        if (TZavShellListItem* it = SelectedItem(); it && !it->IsParentFolderItem())
            editCaption(it);
    };
}

bool TZavShellList::PutSelectionOnClipboard(bool cut)
{
    std::vector<TZavShellListItem*> going;
    QStringList refused;
    for (framework::ListItem* selected : selectedItems()) {
        auto* it = static_cast<TZavShellListItem*>(selected);
        if (it->IsParentFolderItem())
            continue;
        const QByteArray path = platform::encodeFileName(WithoutTrailingSlash(it->ItemPath()));
        const QByteArray folder = platform::posix::parentPath(path);
        // A copy takes the object as the file operations copy it (a link
        // as the link); a cut moves it, which its folder must allow. On a
        // slow volume nothing is asked of the server here: the paste says
        // what it could not take.
        int why = 0;
        if (!m_slowFolder)
            why = cut ? (platform::posix::accessPath(folder, W_OK | X_OK) ? 0 : EACCES)
                      : platform::posix::copyableAt(folder, platform::posix::lastComponent(path));
        if (why == 0)
            going.push_back(it);
        else
            refused << QStringLiteral("\"%1\": %2")
                           .arg(it->caption(), why == platform::posix::kNotCopyableSpecial
                                                   ? QStringLiteral("it is a special file (a pipe, socket or device)")
                                                   : SysErrorText(why));
    }
    bool result = false;
    if (!going.empty()) {
        BindShownFolder();
        if (going.size() == 1) {
            PositionBrowser(*going.front());
        } else {
            QStringList names;
            for (TZavShellListItem* it : going) {
                PositionBrowser(*it);
                QString name = Browser()->ObjectName();
                names << (name.isEmpty() ? Browser()->DisplayName(true) : name);
            }
            Browser()->MultiObjects() = names;
        }
        result = Browser()->InvokeVerb(cut ? QStringLiteral("cut") : QStringLiteral("copy"));
    }
    // Ctrl+C on an object is never answered by pasting another one later.
    if (!result)
        platform::clearClipboard();
    if (!refused.isEmpty())
        framework::showErrorBox(QCoreApplication::translate("controls", "Not put on the clipboard:\n%1")
                                    .arg(refused.join(QLatin1Char('\n'))));
    if (result && cut)
        for (TZavShellListItem* it : going)
            it->setCut(true);
    return result;
}

void TZavShellList::ReportPaste(const QStringList& names, const QString& destination)
{
    OperationDone(pasteOperations(names), names, destination);
}

void TZavShellList::ShowSelectedAsCut()
{
    for (framework::ListItem* it : selectedItems())
        it->setCut(true);
}

bool TZavShellList::OpenSelected(TZavShellListItem& item, const QString& verb)
{
    TShellBrowser* browser = Browser();
    PositionBrowser(item);
    const bool zip = browser->ObjectName().endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
    if (browser->IsFolder() && (!FileSystemOnly() || !zip) && SpecialFolder() != SF_BITBUCKET) {
        if (PCItemIDList absolute = item.AbsoluteIdList()) {
            ShowFolder(IDListClone(absolute));
            return true;
        }
    }
    if (const QString target = browser->LinkTarget(); !target.isEmpty()) {
        QString link = target;
        if (!link.startsWith(QLatin1Char('/')))
            link = Path() + link;
        // The listing found whether the link leads to a folder; on a slow
        // volume that answer stands, as its server may not answer now.
        if (isDirectory(link, browser->IsFolder())) {
            // Refused by the hub, the shortcut is not opened either: it leads to a folder.
            if (!MayShowPath(link))
                return true;
            browser->SetFolder(link);
            NotifyPathChanged();
            FullRefresh();
            return true;
        }
    }
    PositionBrowser(item);
    return browser->InvokeVerb(verb);
}

bool TZavShellList::InvokeCommandOnSelected(const QString& verb)
{
    const int selected = selectedCount();
    if (selected == 0)
        return false;
    TZavShellListItem* first = SelectedItem();
    if (selected == 1 && first && first->IsParentFolderItem()) {
        if (sameVerb(verb, "default"))
            GoUp();
        return true;
    }
    if (sameVerb(verb, "copy") || sameVerb(verb, "cut"))
        return PutSelectionOnClipboard(sameVerb(verb, "cut"));
    SetRenameHook();
    const bool deleting = sameVerb(verb, "delete") || sameVerb(verb, "deletepermanently");
    const ClipboardPaste clipboard = sameVerb(verb, "paste") ? ReadClipboardPaste() : ClipboardPaste();
    const QStringList& pasted = clipboard.names;

    bool result = false;
    if (selected == 1 && first) {
        if (sameVerb(verb, "default") || sameVerb(verb, "open")) {
            result = OpenSelected(*first, verb);
        } else {
            BindShownFolder();
            PositionBrowser(*first);
            result = Browser()->InvokeVerb(verb);
        }
    } else {
        PrepareSelection();
        result = Browser()->InvokeVerb(verb);
    }

    if (result && deleting) {
        // Only what is gone leaves the view: a skipped or refused target
        // stays listed.
        reportDeleted(*this, Browser()->DeletedPaths());
        if (!AutomaticRefresh())
            ScheduleUpdate();
    } else if (sameVerb(verb, "paste")) {
        ReportRefusedPaste(clipboard);
        if (result)
            ReportPaste(pasted, Path());
    } else if (result && sameVerb(verb, "cut")) {
        ShowSelectedAsCut();
    }
    return result;
}

bool TZavShellList::InvokeCommandOnFolder(const QString& verb)
{
    const bool pasting = sameVerb(verb, "paste");
    const ClipboardPaste clipboard = pasting ? ReadClipboardPaste() : ClipboardPaste();
    const QStringList& pasted = clipboard.names;
    bool result = false;
    if (m_folderIdList) {
        TShellBrowser folderBrowser(this);
        folderBrowser.SetAnswersOnSlowVolumes(platform::SlowVolumeAnswers::FromMemory);
        folderBrowser.SetFolderIDList(m_folderIdList);
        if (folderBrowser.SelectFolderAsObject())
            result = folderBrowser.InvokeVerb(verb);
    }
    if (pasting)
        ReportRefusedPaste(clipboard);
    if (result && pasting && !pasted.isEmpty())
        ReportPaste(pasted, Path());
    ScheduleUpdate();
    return result;
}

// ---- New folder ---------------------------------------------------------------------------

bool TZavShellList::CreateNewFolder(const QString& name, bool edit)
{
    try {
        const QString folder = Path();
        if (folder.isEmpty())
            throw framework::EOSError(QStringLiteral("Unable to create directory"));
        QString made = name;
        if (made.isEmpty()) {
            if (makeNewFolder(folder, NewFolderText, made) != 0)
                throw framework::EOSError(QStringLiteral("Unable to create directory"));
        } else if (ForceFolders(folder + made)) {
            platform::announceChange(platform::shcne::MKDIR, folder + made);
        } else {
            throw framework::EOSError(QStringLiteral("Unable to create directory"));
        }
        platform::fileOperationJournal().created(this, QStringLiteral("New Folder"), {folder + made});
        if (edit) {
            IncrementalRefresh();
            if (framework::ListItem* found = findCaption(0, made, false, true, false)) {
                makeCurrent(found);
                editCaption(found);
            }
        }
        return true;
    } catch (const framework::Exception& error) {
        // EShellBrowserError is one too.
        if (Option(kShowErrorMessages))
            framework::showErrorBox(error.message());
    }
    return false;
}

// ---- In-place rename ----------------------------------------------------------------------

bool TZavShellList::MayEditItem(framework::ListItem& item)
{
    auto& it = static_cast<TZavShellListItem&>(item);
    if (ReadOnly() || it.IsParentFolderItem())
        return false;
    BindShownFolder();
    PositionBrowser(it);
    bool allowEdit = Browser()->CanRename();
    if (allowEdit && OnEditing)
        OnEditing(this, it, allowEdit);
    return allowEdit;
}

bool TZavShellList::CaptionEdited(framework::ListItem& item, QString& text)
{
    auto& it = static_cast<TZavShellListItem&>(item);
    if (OnEdited)
        OnEdited(this, it, text);
    if (text == it.caption())
        return false;
    const QString oldPath = it.ItemPath();
    TShellBrowser* browser = Browser();
    BindShownFolder();
    PositionBrowser(it);
    const bool showing = browser->ShowErrorMessages();
    browser->SetShowErrorMessages(true);
    QString shown = text;
    bool renamed = false;
    try {
        renamed = browser->Rename(shown);
    } catch (...) {
        browser->SetShowErrorMessages(showing);
        throw;
    }
    browser->SetShowErrorMessages(showing);
    if (!renamed) {
        // The user is told why and may correct the name in the editor,
        // which stays open with it (Escape keeps the old one).
        const QString why = shell::RenameFailureText(it.caption(), text, browser->RenameError());
        keepEditing();
        framework::showWarning(this, why);
        return false;
    }
    text = shown;
    PItemIDList relative = browser->ObjectIDList();
    it.AdoptRelativeIdList(relative);
    it.setCaption(shown);
    it.Reset();
    RequestItemImage(it);
    m_selectedFiles.clear();
    platform::FileOperationStep step;
    step.kind = platform::FileOperationStepKind::Moved;
    step.from = oldPath;
    step.to = it.ItemPath();
    FileWorkHistory::recordInBackground(this, QStringLiteral("Rename"), {step});
    OperationDone(OperationBit(sopRename), QStringList{oldPath}, it.ItemPath());
    // The framework still holds the item until this handler returns: the
    // refill or sort that may move or free it runs afterwards.
    QMetaObject::invokeMethod(
        this,
        [this] {
            framework::guarded([&] {
                if (viewStyle() == framework::ViewStyle::Icon)
                    FullRefresh();
                else
                    SortItems();
            });
        },
        Qt::QueuedConnection);
    return true;
}

// ---- Item context menu -----------------------------------------------------------------

void TZavShellList::ShowItemContextMenu(const QPoint& screenPoint, QString& verb)
{
    verb.clear();
    if (selectedCount() == 0)
        return;
    SetRenameHook();
    const ClipboardPaste clipboard = ReadClipboardPaste();
    TZavShellListItem* first = SelectedItem();
    const QString pasteInto = first ? Path() + first->caption() : Path();
    BindShownFolder();
    PrepareSelection();
    if (selectedCount() == 1 && first && !first->IsParentFolderItem())
        PositionBrowser(*first);
    Browser()->SetReadOnly(ReadOnly());
    Browser()->SetShowContextMenuOnTop(Option(kShowContextMenuOnTop));
    if (OnContextPopup) {
        bool handled = false;
        OnContextPopup(this, mapFromGlobal(screenPoint), handled);
        if (handled) {
            Browser()->MultiObjects().clear();
            return;
        }
    }
    // The application's entries, then the window's undo and redo.
    QMenu withHistory;
    QMenu* popup = PopupMenu.data();
    if (FileWorkHistory* history = FileWorkHistory::of(this)) {
        if (popup) {
            emit popup->aboutToShow();
            withHistory.addActions(popup->actions());
            withHistory.setDefaultAction(popup->defaultAction());
            withHistory.setToolTipsVisible(popup->toolTipsVisible());
            withHistory.addSeparator();
        }
        withHistory.addActions({history->undoAction(), history->redoAction()});
        popup = &withHistory;
    }
    try {
        Browser()->ShowContextMenu(screenPoint, popup, verb);
    } catch (const EShellBrowserError&) {
        IncrementalRefresh();
        return;
    }
    const platform::ContextMenuOutcome outcome = Browser()->CommandOutcome();
    if (outcome.request == platform::ContextMenuRequest::EnterFolder && !outcome.paths.isEmpty()) {
        // "Open" on a folder: the list goes into it, as a double click would.
        SetPath(outcome.paths.first());
        return;
    }
    if (sameVerb(verb, "delete") || sameVerb(verb, "deletepermanently"))
        reportDeleted(*this, Browser()->DeletedPaths());
    else if (sameVerb(verb, "undelete"))
        ScheduleUpdate();
    else if (sameVerb(verb, "paste")) {
        ReportRefusedPaste(clipboard);
        ReportPaste(clipboard.names, pasteInto);
    }
    else if (sameVerb(verb, "cut"))
        ShowSelectedAsCut();
}

}  // namespace controls
