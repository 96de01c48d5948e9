#include "controls/FileOperationDialogRunner.h"

#include "controls/FileOperationDialogs.h"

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
    return otCopy;
}

}  // namespace

platform::FileOperationResult DialogFileOperationRunner::run(QWidget* owner,
                                                             const platform::FileOperationRequest& request)
{
    return TZavFileOperationDialogs::Run(owner ? owner->window() : nullptr, operationOf(request.kind),
                                         request.flags.toTrash ? ShowOptionBit(soAllowUndo) : TZavShowOptions(0),
                                         QString(), request);
}

}  // namespace controls
