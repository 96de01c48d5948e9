// TZavShellTree's commands: shell verbs on the selected node, the shell's
// menu, keys, double clicks and the extra mouse buttons, and renaming a
// node in place. Verbs run through the tree's browser, so file work goes to
// the replaceable file-operation runner; nothing is executed here.
#include "controls/tree/ShellTree.h"

#include "controls/views/ClipboardPaste.h"
#include "controls/selection/SelectionList.h"
#include "controls/tree/ShellTree_p.h"
#include "framework/ErrorBox.h"
#include "framework/MessageDialog.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"
#include "shell/FileFacts.h"
#include "shell/PathText.h"
#include "shell/ShellBrowserError.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>

namespace controls {

using namespace shell;

namespace {

bool sameVerb(const QString& verb, const char* name) { return verb.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

// A paste copies unless its first file is gone afterwards (it was moved).
TZavShellOperations pasteOperations(const QStringList& names)
{
    const TZavShellOperation kind = !names.isEmpty() && PathExists(names.first()) ? sopCopy : sopMove;
    return OperationBit(kind) | OperationBit(sopPaste) | OperationBit(sopAdd);
}

}  // namespace

void TZavShellTree::SetRenameHook()
{
    if (ReadOnly()) {
        m_browser->OnRename = nullptr;
        return;
    }
    m_browser->OnRename = [this](QObject*) {
        if (TZavShellTreeNode* node = SelectedNode())
            editText(node);
    };
}

void TZavShellTree::ReportPaste(const QStringList& names, const QString& destination)
{
    OperationDone(pasteOperations(names), names, destination);
}

// Change delay drops to 0 so the selection that replaces the deleted node reaches the link at
// once. Without automatic refresh no change report will remove the node, so the selected node is
// deleted here. The report carries no destination.
void TZavShellTree::DeleteDone(const QStringList& files)
{
    setChangeDelay(0);
    if (!m_automaticRefresh)
        deleteNode(SelectedNode());
    OperationDone(OperationBit(sopDelete) | OperationBit(sopRemove), files, QString());
}

// Returns the browser's verb result, so callers report only work that ran. For a paste, the
// clipboard names are read before the verb runs, so pasteOperations can check afterwards whether
// the first file still exists. For any other verb, the file list is just the selected folder. A
// false result skips every report except the refused paste.
bool TZavShellTree::InvokeCommandOnSelected(const QString& verb)
{
    TZavShellTreeNode* node = SelectedNode();
    if (!IsNodeValid(node))
        return false;
    // The rename hook is set again before each verb so it follows the current ReadOnly state.
    SetRenameHook();
    const QString folder = SelectedFolder();
    const bool pasting = sameVerb(verb, "paste");
    const ClipboardPaste clipboard = pasting ? ReadClipboardPaste() : ClipboardPaste();
    const QStringList files = pasting ? clipboard.names : QStringList{folder};
    m_browser->SetAbsoluteIDList(node->AbsoluteIdList());
    const bool result = m_browser->InvokeVerb(verb);
    if (pasting)
        ReportRefusedPaste(clipboard);
    if (!result)
        return false;
    if (sameVerb(verb, "delete")) {
        DeleteDone(files);
    } else if (sameVerb(verb, "paste")) {
        // Queued events run before the tree is refreshed and the paste is reported.
        QCoreApplication::processEvents();
        IncrementalRefresh();
        ReportPaste(files, folder);
    } else if (sameVerb(verb, "cut")) {
        node->setCut(true);
    }
    return result;
}

// The browser is positioned on the selected node and set up before the menu opens. A handler that
// sets handled in OnContextPopup takes over, and no shell menu is shown. The verb chosen comes
// back in verb and decides the follow-up.
void TZavShellTree::ShowItemContextMenu(const QPoint& screenPoint, QString& verb)
{
    TZavShellTreeNode* node = SelectedNode();
    if (!IsNodeValid(node))
        return;
    m_browser->SetAbsoluteIDList(node->AbsoluteIdList());
    SetRenameHook();
    // Clipboard and folder are captured before the menu, because a menu command can change both.
    const ClipboardPaste clipboard = ReadClipboardPaste();
    const QString folder = SelectedFolder();
    m_browser->SetReadOnly(ReadOnly());
    m_browser->SetShowContextMenuOnTop(Option(kShowContextMenuOnTop));
    if (OnContextPopup) {
        bool handled = false;
        OnContextPopup(this, mapFromGlobal(screenPoint), handled);
        if (handled)
            return;
    }
    try {
        m_browser->ShowContextMenu(screenPoint, PopupMenu, verb);
    } catch (const EShellBrowserError&) {
        // A browser error refreshes the node's parent, while the node is still valid and has one.
        if (IsNodeValid(node) && node->ParentNode())
            RefreshNode(node->ParentNode(), false, false);
    }
    // The selected node is read again because the menu command may have changed the selection.
    node = SelectedNode();
    if (m_browser->CommandOutcome().request == platform::ContextMenuRequest::EnterFolder) {
        // "Open" on the selected folder: the linked list shows it already;
        // the tree opens the node to show what is in it.
        if (IsNodeValid(node))
            ExpandNode(node, false);
        return;
    }
    if (sameVerb(verb, "delete")) {
        DeleteDone({folder});
    } else if (sameVerb(verb, "empty")) {
        // "empty" refreshes the node and tells the link to do a full refresh. It passes nullptr
        // instead of this, unlike the F5 path.
        RefreshNode(node, false, true);
        if (ShellLink())
            ShellLink()->NotifyFullRefresh(nullptr);
    } else if (sameVerb(verb, "cut")) {
        if (node)
            node->setCut(true);
    } else if (sameVerb(verb, "paste")) {
        ReportRefusedPaste(clipboard);
        QCoreApplication::processEvents();
        IncrementalRefresh();
        ReportPaste(clipboard.names, folder);
    }
}

// For a rename, the selection list's entry moves from the first old path to destination before
// OnOperation runs, so handlers see the updated list. With an empty file list, nothing is done.
void TZavShellTree::OperationDone(TZavShellOperations operations, const QStringList& files,
                                  const QString& destination)
{
    if (ShellLink() && (operations & OperationBit(sopRename)) && !files.isEmpty())
        ShellLink()->SelectionList()->RenamePath(files.first(), destination);
    if (OnOperation && !files.isEmpty())
        OnOperation(this, operations, files, destination);
}

// ---- Keys and mouse ------------------------------------------------------------------------

bool TZavShellTree::KeyPressed(QKeyEvent* event)
{
    // While the in-place editor is open, keys go to it.
    if (isEditing())
        return false;
    // Only Alt, Ctrl and Shift count. A keypad Enter carries KeypadModifier, and masking drops it,
    // so Alt plus keypad Enter still opens properties.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
    const bool altOnly = mods == Qt::AltModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    TZavShellTreeNode* node = SelectedNode();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods & Qt::AltModifier) {
            InvokeCommandOnSelected(QStringLiteral("properties"));
            return true;
        }
        return false;
    case Qt::Key_Alt:
        // Alt alone is consumed here. With Ctrl or Shift also held, it passes on to the view.
        return altOnly || mods == Qt::NoModifier;
    case Qt::Key_Space:
        if (ShellLink() && m_checkboxes && node)
            ToggleCheck(node);
        // Space is consumed whenever check boxes are on, even with no selected node to toggle.
        return ShellLink() && m_checkboxes;
    case Qt::Key_Left:
        if (altOnly) {
            MoveInHistory(-1);
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (altOnly) {
            MoveInHistory(1);
            return true;
        }
        return false;
    case Qt::Key_Delete:
        // The record folder itself is never deleted from its own panel.
        if (!ReadOnly() && node && node->level() > 0)
            InvokeCommandOnSelected(QStringLiteral("delete"));
        // Delete is always consumed, even when nothing is deleted, such as at level 0 or when
        // read-only.
        return true;
    case Qt::Key_A:
        if (ctrl) {
            if (ShellLink())
                ShellLink()->NotifySelectAll(this);
            return true;
        }
        break;
    case Qt::Key_C:
        if (ctrl) {
            InvokeCommandOnSelected(QStringLiteral("copy"));
            return true;
        }
        break;
    case Qt::Key_V:
        if (ctrl) {
            if (!ReadOnly() && node) {
                const QStringList names = ReadClipboardPaste().names;
                // The clipboard names and the destination are read before the paste can change
                // them.
                const QString destination = NodePath(node);
                // Reported only when the paste ran: a refused or empty
                // paste did nothing.
                if (InvokeCommandOnSelected(QStringLiteral("paste")))
                    OperationDone(OperationBit(sopPaste) | OperationBit(sopAdd), names, destination);
            }
            return true;
        }
        break;
    case Qt::Key_X:
        if (ctrl) {
            if (!ReadOnly())
                InvokeCommandOnSelected(QStringLiteral("cut"));
            return true;
        }
        break;
    case Qt::Key_F2:
        if (node)
            InvokeCommandOnSelected(QStringLiteral("rename"));
        // F2 is consumed even without a selected node.
        return true;
    case Qt::Key_F5:
        FullRefresh();
        if (ShellLink())
            ShellLink()->NotifyFullRefresh(this);
        return true;
    case Qt::Key_F10:
        // Shift+F10 opens the shell menu at the bottom-right corner of the node's text, as a
        // keyboard menu does.
        if (mods == Qt::ShiftModifier) {
            if (ShellContextMenu && node) {
                QString verb;
                ShowItemContextMenu(mapToGlobal(textRect(node).bottomRight()), verb);
            }
            return true;
        }
        break;
    default:
        break;
    }
    // Moving through the tree with the keys: the linked list follows only
    // once the selection rests.
    setChangeDelay(ShellLink() ? kKeyChangeDelayLinkedMs : kDefaultChangeDelayMs);
    // Returning false lets the view do the key's own movement.
    return false;
}

void TZavShellTree::DoubleClicked(QMouseEvent* event)
{
    // The event position is in viewport coordinates and is mapped to the tree's before the node
    // lookup.
    TZavShellTreeNode* node = static_cast<TZavShellTreeNode*>(nodeAt(view()->viewport()->mapTo(this, event->position().toPoint())));
    if (!IsNodeValid(node))
        return;
    if (node == SelectedNode() && !node->isExpanded() && !node->hasChildren()) {
        // A folder that gained subfolders since it was listed opens again.
        node->setHasChildren(true);
        expand(node);
    }
    // An OnDblClick handler replaces the default action completely.
    if (OnDblClick) {
        OnDblClick(this);
        return;
    }
    // With files shown, double clicking a selected file node runs its default verb. Folders only
    // expand.
    if (ShowFiles() && !node->IsFolderNode() && node == SelectedNode())
        InvokeCommandOnSelected(QStringLiteral("default"));
}

// ---- Renaming in place ------------------------------------------------------------------------

bool TZavShellTree::MayEdit(framework::TreeNode& base)
{
    auto& node = static_cast<TZavShellTreeNode&>(base);
    // A root marked gone cannot be renamed. Otherwise the browser is positioned on the node and
    // asked whether its object can be renamed.
    if (ReadOnly() || (m_rootGone && node.level() == 0))
        return false;
    PositionBrowser(node);
    return m_browser->CanRename();
}

bool TZavShellTree::Edited(framework::TreeNode& base, QString& text)
{
    auto& node = static_cast<TZavShellTreeNode&>(base);
    if (!node.ApplyRename(text)) {
        // The user is told why and may correct the name in the editor,
        // which stays open with it (Escape keeps the old one). The node's
        // text stays: a change of it would reset the editor.
        const QString why = shell::RenameFailureText(node.text(), text, m_browser->RenameError());
        keepEditing();
        framework::showWarning(this, why);
        return false;
    }
    // ApplyRename set the text the object has now.
    if (contains(&node))
        text = node.text();
    return true;
}

// Renames through the browser, then refreshes the node's id lists, name, children and icon. It
// reports the rename, keeps the linked list on the right folder, and restores expansion. It
// returns false only when the tree is missing or the browser refused.
bool TZavShellTreeNode::ApplyRename(const QString& newName)
{
    TZavShellTree* tree = Tree();
    if (!tree)
        return false;
    TShellBrowser* browser = tree->Browser();
    const QString oldPath = tree->NodePath(this);
    browser->SetAbsoluteIDList(AbsoluteIdList());
    // Error messages are forced on during the rename and restored afterwards, also when Rename
    // throws.
    const bool errors = browser->ShowErrorMessages();
    browser->SetShowErrorMessages(true);
    QString name = newName;
    bool renamed = false;
    try {
        renamed = browser->Rename(name);
    } catch (...) {
        browser->SetShowErrorMessages(errors);
        throw;
    }
    browser->SetShowErrorMessages(errors);
    if (!renamed)
        return false;
    // The name comes back from the browser, and that text, not newName, is shown.
    setText(name);
    SetIdLists(browser->ObjectIDList(), IDListClone(browser->ObjectAbsoluteIDList()));
    SetName(browser->ObjectName());
    const bool wasExpanded = isExpanded();
    // Children are dropped, and a folder is marked as having children, so they are listed again
    // under the new name. wasExpanded restores the open state at the end.
    tree->deleteChildren(this);
    setHasChildren(IsFolderNode());
    // The old icon is cleared and a new one queued, since the renamed object may show a different
    // one.
    setImageIndex(-1);
    tree->QueueIcon(*this, work::TIconWorkItem::kOpen);
    // Without automatic refresh no change report arrives, so the node is refreshed here.
    if (!tree->AutomaticRefresh())
        tree->RefreshNode(this, true, true);
    // The new name can change the node's place among its siblings.
    if (ParentNode())
        tree->SortChildNodes(ParentNode());
    const QString newPath = tree->NodePath(this);
    // The old path goes in files and the new one as destination, which also renames the selection
    // list entry.
    tree->OperationDone(OperationBit(sopRename), {oldPath}, newPath);
    TZavShellTreeNode* selectedNode = tree->SelectedNode();
    if (selectedNode == this || (selectedNode && isAncestorOf(selectedNode))) {
        // The shown folder (or one above it) has a new path: the list follows.
        tree->setChangeDelay(0);
        tree->NotifyLink(selectedNode);
    } else {
        tree->NotifyLink(this);
        // A rename elsewhere selects the renamed node after telling the link about it.
        tree->select(this);
    }
    if (wasExpanded)
        tree->expand(this);
    return true;
}

// ---- Events --------------------------------------------------------------------------------

void TZavShellTree::enterEvent(QEnterEvent* event)
{
    // The base handles the event first. The handler then runs through framework::guarded, as every
    // handler call in this file does.
    framework::TreeView::enterEvent(event);
    framework::guarded([&] {
        if (OnMouseEnter)
            OnMouseEnter(this);
    });
}

void TZavShellTree::leaveEvent(QEvent* event)
{
    framework::TreeView::leaveEvent(event);
    framework::guarded([&] {
        if (OnMouseLeave)
            OnMouseLeave(this);
    });
}

// Keys are taken from the view, mouse and drag events from its viewport. The base filter runs only
// when nothing here used the event.
bool TZavShellTree::eventFilter(QObject* watched, QEvent* event)
{
    bool used = false;
    framework::guarded([&] {
        const bool viewport = watched == view()->viewport();
        switch (event->type()) {
        case QEvent::KeyPress:
            if (watched == view())
                used = KeyPressed(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::MouseButtonPress: {
            if (!viewport)
                break;
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::BackButton || mouse->button() == Qt::ForwardButton) {
                // Back and Forward move in history only when pressed alone with no modifiers, but
                // they are consumed in any case.
                if (mouse->buttons() == mouse->button() && mouse->modifiers() == Qt::NoModifier)
                    MoveInHistory(mouse->button() == Qt::BackButton ? -1 : 1);
                used = true;
                break;
            }
            if (CheckBoxClicked(mouse)) {
                used = true;
                break;
            }
            // The press is recorded for MaybeStartDrag, which starts a drag once the mouse has
            // moved far enough from m_pressPos.
            m_pressed = true;
            m_pressPos = mouse->position().toPoint();
            m_pressButton = mouse->button();
            // A click carries its selection change to the link without delay.
            setChangeDelay(0);
            if (mouse->button() == Qt::RightButton) {
                // Right click selects the node under the mouse before the menu.
                if (auto* node = nodeAt(view()->viewport()->mapTo(this, m_pressPos)))
                    select(node);
            }
            break;
        }
        case QEvent::MouseMove:
            if (viewport)
                used = MaybeStartDrag(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseButtonRelease:
            // Clearing m_pressed on release keeps a later move from starting a drag.
            m_pressed = false;
            break;
        case QEvent::MouseButtonDblClick:
            if (viewport && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                DoubleClicked(static_cast<QMouseEvent*>(event));
                used = true;
            }
            break;
        case QEvent::ContextMenu: {
            auto* menu = static_cast<QContextMenuEvent*>(event);
            TZavShellTreeNode* node = SelectedNode();
            // Without the shell menu or a valid node, PopupMenu is shown if set. If no PopupMenu
            // is set, the event goes on to the base.
            if (!ShellContextMenu || !IsNodeValid(node)) {
                // The application's own menu stands in for the shell's.
                if (PopupMenu) {
                    PopupMenu->exec(menu->globalPos());
                    used = true;
                }
                break;
            }
            QPoint at = menu->globalPos();
            // A keyboard-opened menu appears at the node's text rather than at the event position.
            if (menu->reason() == QContextMenuEvent::Keyboard)
                at = mapToGlobal(textRect(node).bottomRight());
            QString verb;
            ShowItemContextMenu(at, verb);
            used = true;
            break;
        }
        case QEvent::DragEnter:
            if (viewport) {
                DragEnter(static_cast<QDragEnterEvent*>(event));
                used = true;
            }
            break;
        case QEvent::DragMove:
            if (viewport) {
                DragMove(static_cast<QDragMoveEvent*>(event));
                used = true;
            }
            break;
        case QEvent::DragLeave:
            if (viewport) {
                DragLeft();
                used = true;
            }
            break;
        case QEvent::Drop:
            if (viewport) {
                Dropped(static_cast<QDropEvent*>(event));
                used = true;
            }
            break;
        default:
            break;
        }
    });
    return used || framework::TreeView::eventFilter(watched, event);
}

}  // namespace controls
