#pragma once

#include "platform/fileops/FileOperationClash_p.h"
#include "platform/fileops/FileOperationCopyIo_p.h"
#include "platform/fileops/FileOperationRemoval_p.h"
#include "platform/fileops/FileOperationRunState_p.h"

#include <QByteArray>

#include <map>
#include <unordered_set>
#include <sys/types.h>
#include <utility>
#include <vector>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// The copy of one scanned tree into a folder, for copies and for moves
// across volumes: clashes settled, files through their temporary names,
// new folders built under a hidden name and put in place when their
// contents are in, the files of a new folder several at a time, hard
// links inside the copy kept as links. On the operation's thread; the
// parallel file copies run on the run's helper threads.
namespace platform::fileops {

class CopyStep {
public:
    explicit CopyStep(RunState& run);

    // Copies `node` (an entry of `source`) into `dest` as `name`. What is
    // made at the top is appended to `created` (so a failed move can take
    // it back). `finalName` receives the name used (a kept-both copy gets
    // another one).
    Status copyNode(const Node& node, FolderRef& source, FolderRef& dest, QByteArray name, bool replace,
                    std::vector<QByteArray>& created, QByteArray* finalName = nullptr);

    // Folders being copied or merged, one inside the other: beyond
    // kHeldDepth their descriptors are let go (the move's merge counts here
    // too).
    int enterFolder() { return ++m_depth; }
    void leaveFolder() { --m_depth; }

    ClashSettler& clash() { return m_clash; }
    RemovalReporter& removal() { return m_removal; }

    // Asks about what a replacing rename could not remove of the replaced
    // `target` (in `folder`).
    Status reportLeftovers(const std::vector<RemoveFailure>& leftovers, const QByteArray& folder,
                           const QByteArray& target);

private:
    Status copyFile(const Node& node, FolderRef& source, FolderRef& dest, const QByteArray& name,
                    const QByteArray& target, bool replace, std::vector<QByteArray>& created, QByteArray* finalName);
    Status madeFile(const Node& node, const QByteArray& target, std::vector<QByteArray>& created,
                    const std::vector<RemoveFailure>& leftovers, const QByteArray& folder);
    Status copyFolder(const Node& node, FolderRef& source, FolderRef& dest, const QByteArray& name,
                      const QByteArray& target, bool replace, bool merge, std::vector<QByteArray>& created);
    Status installBuild(FolderRef& dest, const QByteArray& buildName, const QByteArray& name,
                        const QByteArray& target, bool replace);
    Status takeBack(const QByteArray& path);
    void copyFilesAhead(const Node& root, const QByteArray& build);
    void recordMade(std::vector<QByteArray>& created, const QByteArray& path);
    Status openFolders(FolderRef& source, FolderRef& dest, const Node& node);

    // Hard links: where the first copy of a file with several links went,
    // by its source (device, inode), so the others become links to it.
    // Paths inside a folder still under its hidden name are moved along
    // when that folder is put in place (buildInstalled).
    const QByteArray* firstCopyOf(const Node& node) const;
    void buildInstalled(const QByteArray& build, const QByteArray& target);

    RunState& m_run;
    ClashSettler m_clash;
    RemovalReporter m_removal;
    // A move takes back a folder that could not be copied whole instead of
    // putting the part in place: the source stays, and what the copy would
    // have replaced stays too. A move's copy also keeps the owner (and with
    // it the set-id bits), as mv does.
    const bool m_wholeOnly;
    int m_depth = 0;
    int m_insideHidden = 0;  // depth inside a folder built under a hidden name
    std::map<std::pair<dev_t, ino_t>, QByteArray> m_firstCopies;
    // Files copied and folders made by copyFilesAhead, which the walk
    // through the tree then passes over.
    std::unordered_set<const Node*> m_copiedAhead;
};

}  // namespace platform::fileops
