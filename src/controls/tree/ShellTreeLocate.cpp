// TZavShellTree: finding the node of an identifier list (opening the way
// to it, or adding it on demand) and acting on it; selecting by path.
#include "controls/tree/ShellTree.h"

#include "controls/tree/ShellTree_p.h"
#include "framework/ErrorBox.h"
#include "shell/PathShape.h"
#include "shell/PathText.h"
#include "shell/FileFacts.h"
#include "shell/ShellBrowserError.h"

#include <optional>

namespace controls {

using namespace shell;

namespace {

// Whether `ancestor` is `list` or one of its ancestors.
bool isPrefixOf(PCItemIDList ancestor, PCItemIDList list)
{
    const int n = IDListCount(ancestor);
    if (n > IDListCount(list))
        return false;
    const PItemIDList prefix = IDListCloneFirst(list, n);
    const bool equal = IDListEqual(prefix, ancestor);
    IDListFree(prefix);
    return equal;
}

}  // namespace

bool TZavShellTree::LocateNode(PCItemIDList pidl, int mode)
{
    if (!pidl)
        return false;
    TZavShellTreeNode* selectedNode = SelectedNode();
    if (mode == lmSelect && selectedNode && IDListEqual(pidl, selectedNode->AbsoluteIdList()))
        return true;
    std::optional<tree::BusyCursor> busy;
    if (mode == lmSelect)
        busy.emplace();
    bool lazy = m_lazyExpand;
    m_lazyExpand = mode != lmRefresh;
    const int wanted = IDListCount(pidl);
    TZavShellTreeNode* target = nullptr;
    TZavShellTreeNode* deepest = nullptr;
    try {
        for (int r = 0; r < topLevel().count() && !target; ++r) {
            auto* current = static_cast<TZavShellTreeNode*>(topLevel().child(r));
            if (IDListEqual(current->AbsoluteIdList(), pidl)) {
                target = current;
                break;
            }
            if (!isPrefixOf(current->AbsoluteIdList(), pidl))
                continue;
            deepest = current;
            while (IDListCount(current->AbsoluteIdList()) < wanted) {
                if (mode == lmSelect) {
                    if (!current->isExpanded()) {
                        if (current->count() == 0)
                            current->setHasChildren(true);
                        expand(current);
                    }
                } else if (!current->isExpanded() && current->hasChildren() && current->count() > 0) {
                    // Listed but closed: listed afresh when next opened.
                    deleteChildren(current);
                    current->setHasChildren(true);
                }
                TZavShellTreeNode* next = ChildOf(*current, pidl);
                if (!next)
                    break;
                current = next;
                deepest = current;
            }
            if (deepest && IDListEqual(deepest->AbsoluteIdList(), pidl))
                target = deepest;
        }
        if (!target && (mode == lmRefreshParent || mode == lmDelete))
            mode = lmRefresh;
        if (!target && wanted > 0 && deepest && !(m_rootGone && deepest->level() == 0)) {
            const int depth = IDListCount(deepest->AbsoluteIdList());
            if (depth >= wanted - 1) {
                try {
                    m_browser->SetAbsoluteIDList(pidl);
                } catch (const EShellBrowserError&) {
                    m_lazyExpand = lazy;
                    return false;
                }
                // Only an object that is there gets a node: a report of a
                // removal must not bring it back.
                const QString path = PathFromIDList(pidl);
                const bool there = path.isEmpty() || isDirectory(path, true) || m_browser->FindData();
                if (there && (deepest->isExpanded() || mode == lmSelect || mode == lmEnsure)) {
                    // Asked for by path, it stays although the show options
                    // would hide it; heard of in a report, they decide.
                    const bool onDemand = mode == lmSelect || mode == lmEnsure || IsDriveRoot(path);
                    if (TZavShellTreeNode* added = AddFolderNode(deepest, onDemand)) {
                        SortChildNodes(deepest);
                        target = added;
                    }
                }
            } else {
                // Make the next level first, then the target below it.
                const PItemIDList step = IDListCloneFirst(pidl, depth + 1);
                const bool reached = LocateNode(step, mode);
                IDListFree(step);
                m_lazyExpand = lazy;
                return reached && mode != lmRefresh ? LocateNode(pidl, mode) : false;
            }
        }
    } catch (...) {
        m_lazyExpand = lazy;
        throw;
    }
    m_lazyExpand = lazy;
    TZavShellTreeNode* node = target ? target : deepest;
    if (!node)
        return false;
    switch (mode) {
    case lmSelect:
        setChangeDelay(0);
        if (!select(node))
            return false;
        scrollTo(node);
        break;
    case lmRefresh:
        RefreshNode(node, !m_rootedAtPath.isEmpty(), true);
        break;
    case lmRefreshParent:
        if (node->ParentNode())
            RefreshNode(node->ParentNode(), false, true);
        break;
    case lmDelete:
        if (node->level() == 0 && !m_rootedAtPath.isEmpty()) {
            // The record folder itself: the panel stays, showing it gone.
            MarkRootGone();
            break;
        }
        if (node == SelectedNode())
            setChangeDelay(0);
        deleteNode(node);
        break;
    default:
        break;
    }
    return target != nullptr;
}

bool TZavShellTree::EnsurePathNode(const QString& text)
{
    if (text.isEmpty())
        return false;
    const PItemIDList remembered = m_browser->ObjectIDList();
    int error = 0;
    // A name without a '/' is no path: parsed alone it would be taken
    // relative to the working folder, which names nothing the tree shows.
    const PItemIDList list = text.startsWith(QLatin1Char('/')) ? IDListFromPath(text, &error) : nullptr;
    bool found = false;
    if (list) {
        try {
            found = LocateNode(list, lmEnsure);
        } catch (...) {
            IDListFree(list);
            m_browser->SetObjectIDList(remembered);
            IDListFree(remembered);
            throw;
        }
        IDListFree(list);
    }
    m_browser->SetObjectIDList(remembered);
    IDListFree(remembered);
    return found;
}

void TZavShellTree::SetSelectedFolder(const QString& text)
{
    if (text.isEmpty()) {
        if (m_rootedAt == SF_DESKTOP)
            SetSpecialFolder(SF_DRIVES);
        else if (RootNode())
            select(RootNode());
        return;
    }
    int error = 0;
    bool located = false;
    const int roots = qMax(1, topLevel().count());
    for (int r = 0; r < roots && !located; ++r) {
        const PItemIDList list = IDListFromPath(text, &error);
        if (!list)
            continue;
        located = MayShow(list) && LocateNode(list, lmSelect);
        IDListFree(list);
    }
    if (error != 0 && Option(kShowErrorMessages))
        framework::showErrorBox(SysErrorText(error) + QStringLiteral(": ") + text);
}

}  // namespace controls
