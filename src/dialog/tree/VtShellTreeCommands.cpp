// TVtShellTree: keys, the context menu, verbs, rename and new folders.
#include "dialog/tree/VtShellTree.h"

#include "dialog/common/VtNewFolder.h"
#include "dialog/viewbase/VtViewLink_p.h"
#include "dialog/common/VtShellVerbs.h"
#include "dialog/common/VtShortcuts.h"
#include "framework/ErrorBox.h"
#include "platform/namespace/ShellConstants.h"

#include <QDir>
#include <QKeyEvent>

namespace dialog {

bool TVtCustomShellTree::HandleKey(QKeyEvent& event)
{
    // Returns false while a name is being edited or when default key handling is off, so the key
    // goes to Qt unchanged. A true result means the key was consumed, even when no node was
    // selected.
    if (isEditing() || !Option(stoDefaultKeyHandling))
        return false;
    TVtShellTreeNode* node = SelectedNode();
    if (ShortcutMatches(scRename, event)) {
        if (node)
            editText(node);
        return true;
    }
    if (ShortcutMatches(scRefresh, event)) {
        RefreshTree();
        return true;
    }
    if (ShortcutMatches(scCut, event) || ShortcutMatches(scCopy, event)) {
        // The root is never cut or copied. Otherwise the verb runs on the node's item as seen from
        // its parent folder.
        if (node && node != RootNode()) {
            const ShellFolderPtr parent = node->ParentFolder();
            dialog::InvokeVerb(ItemsContextMenu(parent, {node->RelIdList()}, window()),
                               ShortcutMatches(scCut, event) ? QStringLiteral("cut") : QStringLiteral("copy"),
                               window());
        }
        return true;
    }
    if (ShortcutMatches(scPaste, event)) {
        // InvokeVerb ignores a null node and the root.
        InvokeVerb(node, QStringLiteral("paste"));
        return true;
    }
    if (ShortcutMatches(scDelete, event)) {
        InvokeVerb(node, QStringLiteral("delete"));
        return true;
    }
    return false;
}

void TVtCustomShellTree::InvokeVerb(TVtShellTreeNode* node, const QString& verb)
{
    if (!node || node == RootNode())
        return;
    dialog::InvokeVerb(ItemsContextMenu(node->ParentFolder(), {node->RelIdList()}, window()), verb, window());
    // Every verb that ran is followed by a full refresh, since the verb may have changed any
    // loaded folder.
    RefreshTree();
}

void TVtCustomShellTree::ShowContextMenuFor(TVtShellTreeNode* node, const QPoint& globalPos)
{
    // Also refused while another menu is open, because m_menuDepth counts open menus.
    if (!node || node == RootNode() || shell::IDListCount(node->AbsIdList()) == 0 || m_menuDepth > 0)
        return;
    QString verb;
    platform::ContextMenuOutcome outcome;
    ++m_menuDepth;
    {
        // The guard lowers the depth on every exit from the block, including an exception from
        // RunContextMenu.
        struct Depth {
            int& depth;
            ~Depth() { --depth; }
        } depth{m_menuDepth};
        RunContextMenu(ItemsContextMenu(node->ParentFolder(), {node->RelIdList()}, window()),
                       platform::CMF_EXPLORE | platform::CMF_CANRENAME, window(), globalPos, verb, &outcome,
                       [this](const QString& hint) {
                           if (OnPopupHint)
                               OnPopupHint(this, hint);
                       });
    }
    // An "open folder" request selects and expands the node instead of running a verb.
    if (outcome.request == platform::ContextMenuRequest::EnterFolder) {
        // "Open" on a folder: it becomes the tree's (and the list's) folder.
        SelectIdList(node->AbsIdList());
        expand(node);
        return;
    }
    if (verb.compare(QLatin1String("rename"), Qt::CaseInsensitive) == 0) {
        editText(node);
        return;
    }
    // A verb that ran marks a refresh as pending. runPendingRefresh then queues it; with no verb
    // it does nothing.
    if (!verb.isEmpty())
        m_refreshPending = true;
    runPendingRefresh();
}

bool TVtCustomShellTree::mayEdit(framework::TreeNode& node)
{
    return static_cast<TVtShellTreeNode&>(node).CanRename();
}

bool TVtCustomShellTree::edited(framework::TreeNode& base, QString& text)
{
    auto& node = static_cast<TVtShellTreeNode&>(base);
    // After runs runPendingRefresh on every return path, so a refresh held back during the edit
    // still takes place.
    struct After {
        TVtCustomShellTree* tree;
        ~After() { tree->runPendingRefresh(); }
    } after{this};
    // OnEdited sees the trimmed text and may change it. Empty text after that refuses the rename.
    text = text.trimmed();
    if (OnEdited)
        OnEdited(this, &node, text);
    if (text.isEmpty())
        return false;
    const ShellFolderPtr parent = node.ParentFolder();
    if (!parent)
        return false;
    IgnoreChanges ignore(this);
    // The change report from the tree's own rename is swallowed. The mark is withdrawn if
    // setNameOf fails, so no later report is lost.
    m_ignoreNextChange = true;
    platform::IdListPtr renamed;
    if (parent->setNameOf(node.RelIdList(), text, platform::SHGDN_INFOLDER, &renamed) != 0) {
        m_ignoreNextChange = false;
        return false;
    }
    // Every node in the renamed subtree had cached absolute lists and folders built from the old
    // name, so all of them are invalidated before the new relative list is set.
    if (renamed) {
        std::vector<framework::TreeNode*> below{&node};
        while (!below.empty()) {
            framework::TreeNode* current = below.back();
            below.pop_back();
            static_cast<TVtShellTreeNode*>(current)->Invalidate();
            for (int i = 0; i < current->count(); ++i)
                below.push_back(current->child(i));
        }
        node.ReplaceRelIdList(renamed.release());
        // The node shows the parent folder's in-folder display name for the item, not the typed
        // text.
        text = GetDisplayName(parent, node.RelIdList(), nkInFolder);
        m_selectedFolder.SetIdList(node.AbsIdList());
        if (m_list)
            m_list->askShowFolder(node.AbsIdList());
        if (m_combo)
            m_combo->askShowFolder(node.AbsIdList());
    } else {
        text = GetDisplayName(parent, node.RelIdList(), nkInFolder);
    }
    // Children are sorted by their lists, since the node's caption is only updated after this
    // handler returns.
    if (auto* parentNode = node.ParentNode()) {
        // The node's text changes after this handler; sort by the lists.
        sortChildrenOf(parentNode);
    }
    return true;
}

bool TVtCustomShellTree::CanCreateFolder()
{
    TVtShellTreeNode* node = SelectedNode();
    // A node with no file-system path cannot hold a new folder.
    if (!node || node->Path().isEmpty())
        return false;
    // The desktop, the namespace's root, is its folder on the disk.
    if (shell::IDListCount(node->AbsIdList()) == 0)
        return true;
    constexpr std::uint32_t kDiskFolder = platform::SFGAO_FOLDER | platform::SFGAO_FILESYSTEM;
    const ShellFolderPtr parent = node->ParentFolder();
    // A root node's own list is absolute: its parent folder knows it by the last item.
    return parent &&
           (parent->attributesOf(shell::IDListLast(node->AbsIdList()), kDiskFolder) & kDiskFolder) == kDiskFolder;
}

// On success, the new folder's name is put into editing at once.
bool TVtCustomShellTree::NewFolder()
{
    TVtShellTreeNode* node = SelectedNode();
    // Computer, Network and the Trash have no place on a disk to make a
    // folder in; the process's working directory is never a stand-in.
    if (!CanCreateFolder()) {
        framework::showErrorBox(
            node ? QStringLiteral("A new folder cannot be made in \"%1\": it is not a folder on a disk")
                       .arg(node->text())
                 : QStringLiteral("A new folder cannot be made: no folder is selected"));
        return false;
    }
    const QString parentPath = node->Path();
    QString name;
    if (!CreateNewFolderIn(parentPath, name))
        return false;
    m_ignoreNextChange = true;
    // After the folder is made the tree is refreshed, with the resulting change report swallowed.
    // The selected node is then fetched again, since the refresh may have changed it.
    RefreshTree();
    node = SelectedNode();
    if (!node)
        return true;
    // An unloaded node is filled with a fresh reading, because a reading shared with another view
    // may predate the new folder.
    if (!node->Loaded())
        fillNode(node->OwnFolder(), node, shell::FolderLister::Reading::Fresh);
    expand(node);
    // The new folder's node is found by its caption and opened for editing. If no caption matches,
    // nothing is edited and the result is still true.
    for (int i = 0; i < node->count(); ++i)
        if (node->child(i)->text() == name) {
            editText(node->child(i));
            break;
        }
    return true;
}

}  // namespace dialog
