#pragma once

#include "platform/fileops/FileOperationCopy_p.h"
#include "platform/fileops/FileOperationMove_p.h"
#include "platform/fileops/FileOperationRunState_p.h"
#include "platform/fileops/FileOperationScanner_p.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <memory>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// Undo and redo: takes back the steps of an earlier operation. Every
// object is checked before anything is done - the object is still what
// its step recorded, and the place it goes back to is free - and one that
// is not stops the whole request untouched, named in an error. Then
// moved objects go back (a rename on their volume), trashed ones come out
// of the trash, and made ones go to the trash: nothing is deleted for good.
// On the operation's thread.
namespace platform::fileops {

class TakeBackStep {
public:
    explicit TakeBackStep(RunState& run) : m_run(run), m_scanner(run), m_copy(run), m_move(run, m_copy) {}

    void run(const QList<FileOperationStep>& steps);

private:
    struct Planned {
        const FileOperationStep* step;
        QByteArray object;  // where it is now
        QByteArray place;   // where it goes back to; empty for the trash
        struct stat st;
    };
    // The folder `path` lies in, opened once for all its entries.
    FolderRef& folderOf(const QByteArray& path);
    // Whether the place `path` is taken: a stat, or for a folder that many
    // objects go back to, its names read once.
    int placeTaken(const QByteArray& path, FolderRef& folder, bool& taken);
    bool check(Planned& planned);
    void refuse(const QByteArray& path, const QString& why, int error);
    void moveBack(const Planned& planned);
    void restore(const Planned& planned);
    void trash(const Planned& planned);

    RunState& m_run;
    FileScanner m_scanner;
    CopyStep m_copy;
    MoveStep m_move;
    QHash<QByteArray, std::shared_ptr<FolderRef>> m_folders;
    QHash<QByteArray, int> m_placesPerFolder;
    QHash<QByteArray, QSet<QByteArray>> m_namesOf;
};

}  // namespace platform::fileops
