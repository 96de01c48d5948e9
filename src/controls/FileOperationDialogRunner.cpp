/*
 * Runs each file-operation request through the dialogs that show its progress and questions, then
 * reports the request and its result to the file-operation journal before returning the result.
 */
#include "controls/FileOperationDialogRunner.h"

#include "controls/FileOperationDialogs.h"
#include "platform/fileops/FileOperationJournal.h"

#include <QWidget>

namespace controls {

namespace {

TZavOperationType operationOf(platform::FileOperationKind kind)
{
    switch (kind) {
    case platform::FileOperationKind::Copy:
        return otCopy;
    case platform::FileOperationKind::Move:
        return otMove;
    case platform::FileOperationKind::Delete:
        return otDelete;
    case platform::FileOperationKind::Rename:
        return otRename;
    }
    // Reached only for a value outside the four enumerators handled above.
    return otCopy;
}

}  // namespace

platform::FileOperationResult DialogFileOperationRunner::run(QWidget* owner,
                                                             const platform::FileOperationRequest& request)
{
    // The dialogs hang off the owner's top-level window, or off no window when there is no owner;
    // a trash request is shown with soAllowUndo, and no title is passed.
    const platform::FileOperationResult result = TZavFileOperationDialogs::Run(
        owner ? owner->window() : nullptr, operationOf(request.kind),
        request.flags.toTrash ? ShowOptionBit(soAllowUndo) : TZavShowOptions(0), QString(), request);
    platform::fileOperationJournal().operationFinished(owner, request, result);
    return result;
}

}  // namespace controls
