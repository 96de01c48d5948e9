// TZavShellTree and change reports: reports of the recursive notifier are
// kept until none arrived for a short pause and then applied in order, so a
// burst (a copy of a thousand folders) costs one pass. A second, flat
// watcher on the root's parent hears the record folder itself being
// removed, renamed or made again: the tree then shows it as gone, follows
// it to its new name, or roots itself at it again.
#include "controls/tree/ShellTree.h"

#include "controls/tree/ShellTree_p.h"
#include "framework/ErrorBox.h"
#include "shell/FileFacts.h"
#include "shell/ShellBrowserError.h"

namespace controls {

using namespace shell;

void TZavShellTree::DropChanges()
{
    for (Change& c : m_changes) {
        IDListFree(c.first);
        IDListFree(c.second);
    }
    m_changes.clear();
}

void TZavShellTree::ChangeHeard(TNotificationEvent event, PCItemIDList first, PCItemIDList second)
{
    if (m_rooting || m_destroying || !first)
        return;
    m_changes.push_back({event, IDListClone(first), IDListClone(second)});
    m_changeTimer.start();
}

void TZavShellTree::ApplyChanges()
{
    std::vector<Change> changes = std::move(m_changes);
    m_changes.clear();
    struct Release {
        std::vector<Change>& list;
        ~Release()
        {
            for (Change& c : list) {
                IDListFree(c.first);
                IDListFree(c.second);
            }
        }
    } release{changes};
    if (!RootNode())
        return;
    beginUpdate();
    tree::UpdateBracket bracket(*this);
    for (const Change& c : changes) {
        if (m_destroying || !RootNode())
            return;
        switch (c.event) {
        case neFileDelete:
        case neDriveRemove:
        case neFolderDelete:
            LocateNode(c.first, lmDelete);
            break;
        case neFileRename:
        case neFolderRename:
            LocateNode(c.first, lmRefreshParent);
            if (c.second)
                LocateNode(c.second, lmRefreshParent);
            break;
        case neFolderUpdate:
            LocateNode(c.first, lmRefresh);
            break;
        default:
            LocateNode(c.first, lmRefreshParent);
            break;
        }
    }
}

// ---- The record folder itself ------------------------------------------------------------

void TZavShellTree::WatchRoot()
{
    m_rootWatcher->SetEnabled(false);
    m_rootWatcher->WatchFolder(nullptr);
    if (m_rootedAt != SF_FILESYSTEMFOLDER || m_rootedAtPath.isEmpty())
        return;
    const QString parent = tree::parentOf(m_rootedAtPath);
    if (tree::withoutSlash(m_rootedAtPath) == parent)
        return;  // a volume root has no parent to watch
    const PItemIDList list = IDListFromPath(parent);
    if (!list)
        return;
    m_rootWatcher->WatchFolder(list);
    IDListFree(list);
    m_rootWatcher->SetEnabled(m_automaticRefresh);
}

void TZavShellTree::RootChangeHeard(TNotificationEvent event, PCItemIDList first, PCItemIDList second)
{
    if (m_rooting || m_destroying || m_rootedAtPath.isEmpty())
        return;
    const QString root = tree::withoutSlash(m_rootedAtPath);
    // Report paths are the platform's lossless form: compare them exactly.
    const QString from = tree::withoutSlash(PathFromIDList(first));
    const QString to = tree::withoutSlash(PathFromIDList(second));
    framework::guarded([&] {
        switch (event) {
        case neFolderDelete:
            if (from == root)
                MarkRootGone();
            break;
        case neFolderRename:
            if (from == root) {
                // Followed where the report says it went, while that is a folder.
                if (!to.isEmpty() && isDirectory(to, true))
                    RootCameBack(to);
                else
                    MarkRootGone();
            } else if (to == root && m_rootGone) {
                RootCameBack(root);
            }
            break;
        case neFolderCreate:
            if (from == root && m_rootGone)
                RootCameBack(root);
            break;
        default:
            break;
        }
    });
}

void TZavShellTree::MarkRootGone()
{
    TZavShellTreeNode* root = RootNode();
    if (!root || m_rootGone)
        return;
    m_rootGone = true;
    m_changeTimer.stop();
    DropChanges();
    CancelAllWork();
    const bool selectedBelow = SelectedNode() != root;
    deleteChildren(root);
    root->setHasChildren(false);
    root->setCut(true);
    if (selectedBelow || !SelectedNode()) {
        setChangeDelay(0);
        select(root);
    }
}

void TZavShellTree::RootCameBack(const QString& path)
{
    if (!isDirectory(path, true))
        return;
    try {
        SetRootedAtFileSystemFolder(path);
    } catch (const EShellBrowserError&) {
        // Gone again before it could be rooted: wait for the next report.
    }
}

}  // namespace controls
