#pragma once

// TZavShellTreeNode: one node of the shell tree, holding the identifier
// lists of its shell object (relative to the folder it was listed in, and
// absolute), the folder it was listed in, its file name as the folder spells
// it (the platform's lossless form, used to find it again when the folder
// is listed anew) and the node flags. It frees its lists and cancels the
// work items tagged with it when it goes.
//
// User-interface thread only.

#include "framework/TreeNode.h"
#include "platform/namespace/ShellFolder.h"
#include "shell/FolderLister.h"
#include "shell/IdList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace controls {

class TZavShellTree;

class TZavShellTreeNode : public framework::TreeNode {
public:
    static constexpr std::uint8_t kFolderNode = 0x02;
    static constexpr std::uint8_t kCompressed = 0x04;
    static constexpr std::uint8_t kEncrypted = 0x08;
    static constexpr std::uint8_t kOnDemand = 0x20;
    static constexpr std::uint8_t kTextChanged = 0x40;

    TZavShellTreeNode() = default;
    ~TZavShellTreeNode() override;

    TZavShellTree* Tree() const;
    TZavShellTreeNode* ParentNode() const { return static_cast<TZavShellTreeNode*>(parent()); }
    TZavShellTreeNode* FirstChild() const { return static_cast<TZavShellTreeNode*>(child(0)); }
    TZavShellTreeNode* Child(int i) const { return static_cast<TZavShellTreeNode*>(child(i)); }

    shell::PCItemIDList RelativeIdList() const { return m_relative; }
    shell::PCItemIDList AbsoluteIdList() const { return m_absolute; }
    // Takes both lists.
    void SetIdLists(shell::PItemIDList relative, shell::PItemIDList absolute);
    const platform::RefPtr<platform::ShellFolder>& ParentFolder() const { return m_parentFolder; }
    void SetParentFolder(platform::RefPtr<platform::ShellFolder> folder) { m_parentFolder = std::move(folder); }
    // The object's file name in its folder; empty for virtual objects.
    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    bool Present = true;
    std::uint8_t NodeFlags = 0;
    bool IsFolderNode() const { return (NodeFlags & kFolderNode) || level() == 0; }
    // Work items were queued with this node as their tag.
    bool WorkQueued = false;

    // Check boxes.
    bool IsChecked() const;
    void SetChecked(bool checked);
    // Renames the object on disk through the tree's browser; the node then
    // shows the name it has. False (with the browser's RenameError) when it
    // was not renamed, and the node is left as it was.
    bool ApplyRename(const QString& newName);

    // The node's reading of its folder (local folders answer inside List,
    // slow ones later); it goes, and delivers nothing more, with its node.
    // Kept while it runs and while the node is the folder the tree shows,
    // so another view on that folder shares it.
    std::unique_ptr<shell::FolderLister> Lister;
    std::vector<platform::IdListPtr> Listed;
    bool ListingMerges = false;     // the reading refreshes children already shown
    bool ListingRecursive = false;  // and then the opened folders below
    bool ListingFull = false;       // with their pictures and overlays

private:
    shell::PItemIDList m_relative = nullptr;
    shell::PItemIDList m_absolute = nullptr;
    platform::RefPtr<platform::ShellFolder> m_parentFolder;
    QString m_name;
};

}  // namespace controls
