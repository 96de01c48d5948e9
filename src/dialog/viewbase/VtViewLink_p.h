#pragma once

// VtViewLink: how the dialog's shell list, tree and combo steer one another
// without knowing one another's classes, so that each stands on its own.
// Every view owns one link end and fills in there what it answers; a view
// linked to another keeps the other's end (a QPointer, cleared when that
// view goes) and asks through it. The published link calls (SetShellList,
// SetShellTree, SetTreeLink, SetComboLink) are handed the other view's
// class pointer, whose address finds its end.
//
// User-interface thread only.

#include "dialog/common/VtShellUtils.h"

#include <QObject>

#include <functional>

namespace framework {
class TreeNode;
class TreeView;
}

namespace dialog {

class TVtCustomShellList;
class TVtCustomShellTree;
class TVtCustomShellCombo;
class TVtShellLocator;

class VtViewLink : public QObject {
public:
    explicit VtViewLink(TVtCustomShellList* list);
    // view: the tree as the framework's tree, which its nodes name as owner.
    VtViewLink(TVtCustomShellTree* tree, const framework::TreeView* view);
    explicit VtViewLink(TVtCustomShellCombo* combo);
    ~VtViewLink() override;

    // The end of the view at that address; none for null or a view gone.
    static VtViewLink* of(const void* view);
    // The end of the shell tree that holds the node; none for another tree's.
    static VtViewLink* ofNode(const framework::TreeNode* node);

    // The view that owns this end; the other two are null.
    TVtCustomShellList* const list = nullptr;
    TVtCustomShellTree* const tree = nullptr;
    TVtCustomShellCombo* const combo = nullptr;

    // What a view answers; an ask the view does not answer does nothing.
    // Show this folder (the list's Folder, the tree's or combo's SelectedFolder).
    std::function<void(PCItemIDList)> showFolder;
    // The tree: select the node of this folder, loading the levels down to it.
    std::function<void(PCItemIDList)> selectFolder;
    // The tree: show the folder the locator names unless it is loading.
    std::function<void(TVtShellLocator&)> selectFromLocator;
    // Up n levels.
    std::function<void(int)> goUp;
    // The tree: complete a selection waiting for the keyboard to rest.
    std::function<void()> flushDelayedSelection;
    std::function<void()> refresh;
    // The list and combo: the tree's selected node changed to this one.
    std::function<void(framework::TreeNode*)> followNode;
    // The tree: the folder of this node when it is the tree's selected one.
    std::function<PCItemIDList(framework::TreeNode*)> selectedNodeFolder;
    // The list: it leaves folders to the tree linked to it.
    std::function<bool()> hidesFoldersForTree;
    // The list and tree: a tree or combo linked itself (null: unlinked).
    std::function<void(VtViewLink*)> treeLinked;
    std::function<void(VtViewLink*)> comboLinked;

    void askShowFolder(PCItemIDList folder) const;
    void askSelectFolder(PCItemIDList folder) const;
    void askSelectFromLocator(TVtShellLocator& locator) const;
    void askGoUp(int n) const;
    void askFlushDelayedSelection() const;
    void askRefresh() const;
    void askFollowNode(framework::TreeNode* node) const;
    PCItemIDList askSelectedNodeFolder(framework::TreeNode* node) const;
    bool askHidesFoldersForTree() const;
    void askTreeLinked(VtViewLink* tree) const;
    void askComboLinked(VtViewLink* combo) const;

private:
    void enter(const void* view);
    const void* m_view = nullptr;
    const void* m_treeView = nullptr;
};

}  // namespace dialog
