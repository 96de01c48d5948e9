#pragma once

#include "platform/fileops/FileOperationTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

// The record of the file work the program did, for undo: the file-work
// door tells it of every finished operation, and the places that make
// objects outside the engine (new folder, new file, link, in-place rename)
// tell it of those. Whoever keeps a history (one per window) listens and
// takes the records whose owner is theirs. Undo's and redo's own requests
// (request.takeBack) are no new work and are not passed on.
// User-interface thread.
namespace platform {

struct FileOperationRecord {
    QString what;  // "Move", "Copy", "Delete", "Rename", "New Folder", "New File", "Link"
    QList<FileOperationStep> steps;
};

class FileOperationJournal {
public:
    using Listener = std::function<void(QWidget* owner, const FileOperationRecord& record)>;

    // A handle for unlisten().
    int listen(Listener listener);
    void unlisten(int handle);

    // The door, once per finished operation.
    void operationFinished(QWidget* owner, const FileOperationRequest& request, const FileOperationResult& result);
    // Objects made outside the engine; what is gone already is left out.
    // Reads each new object: for what is cheap to read (a new empty
    // folder, a new file, a link) where it was just made.
    void created(QWidget* owner, const QString& what, const QStringList& paths);
    // Work done outside the engine whose steps are read already (see
    // readStepIdentity); a record without steps is dropped.
    void recorded(QWidget* owner, const FileOperationRecord& record);

    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextHandle = 1;
};

FileOperationJournal& fileOperationJournal();

// Reads what undo needs of the object at step.to (identity; for a folder,
// the digest of all it holds - slow for a big tree: off the user-interface
// thread). False when nothing is there. Any thread.
bool readStepIdentity(FileOperationStep& step);

}  // namespace platform
