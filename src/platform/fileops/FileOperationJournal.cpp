/*
 * Keeps one process-wide list of listeners under increasing handles and turns finished operations
 * and objects made outside the engine into records. Every path ends in `recorded`, which drops
 * records without steps and calls the listeners.
 */
#include "platform/fileops/FileOperationJournal.h"

#include "platform/fileops/FileOperationSteps_p.h"

namespace platform {

namespace {

QString nameOf(const FileOperationRequest& request)
{
    switch (request.kind) {
    case FileOperationKind::Copy:
        return QStringLiteral("Copy");
    case FileOperationKind::Move:
        return QStringLiteral("Move");
    case FileOperationKind::Delete:
        return QStringLiteral("Delete");
    case FileOperationKind::Rename:
        return QStringLiteral("Rename");
    }
    // A kind outside these four yields an empty name.
    return {};
}

}  // namespace

FileOperationJournal& fileOperationJournal()
{
    // A function-local static, built on first call, so every caller shares this one journal.
    static FileOperationJournal journal;
    return journal;
}

int FileOperationJournal::listen(Listener listener)
{
    // Handles start at 1 and only grow, so a handle given up is never handed out again.
    const int handle = m_nextHandle++;
    m_listeners.emplace_back(handle, std::move(listener));
    return handle;
}

void FileOperationJournal::unlisten(int handle)
{
    std::erase_if(m_listeners, [handle](const auto& entry) { return entry.first == handle; });
}

bool readStepIdentity(FileOperationStep& step) { return fileops::readIdentity(step); }

void FileOperationJournal::recorded(QWidget* owner, const FileOperationRecord& record)
{
    if (record.steps.isEmpty())
        return;
    // A listener may go (its window closed) while it is told.
    const auto listeners = m_listeners;
    // The loop walks the copy, so a listener that calls unlisten does not disturb it, and the
    // removed listener still gets this record.
    for (const auto& entry : listeners)
        entry.second(owner, record);
}

void FileOperationJournal::operationFinished(QWidget* owner, const FileOperationRequest& request,
                                             const FileOperationResult& result)
{
    if (!request.takeBack.isEmpty())
        return;
    // The record's steps are `result.done`, so an operation that did nothing is dropped by
    // `recorded`.
    recorded(owner, {nameOf(request), result.done});
}

void FileOperationJournal::created(QWidget* owner, const QString& what, const QStringList& paths)
{
    FileOperationRecord record{what, {}};
    for (const QString& path : paths) {
        FileOperationStep step;
        step.kind = FileOperationStepKind::Created;
        step.to = path;
        // A path whose identity cannot be read adds no step, so a record whose paths are all gone
        // is dropped.
        if (fileops::readIdentity(step))
            record.steps.append(step);
    }
    recorded(owner, record);
}

}  // namespace platform
