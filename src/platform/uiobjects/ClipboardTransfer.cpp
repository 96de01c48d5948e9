#include "platform/uiobjects/ClipboardTransfer.h"

#include "platform/base/UiThread.h"
#include "platform/fileops/FileOperationRunner.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"
#include "platform/uiobjects/ShellUIObjects.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <cerrno>
#include <memory>

namespace platform {

namespace {

QClipboard* clipboard()
{
    if (!onUserInterfaceThread(UiThreadUse::Windows))
        return nullptr;
    return QGuiApplication::clipboard();
}

}  // namespace

int putOnClipboard(const DataObject& data, bool cut)
{
    QClipboard* board = clipboard();
    if (!board)
        return ENOTSUP;
    board->setMimeData(data.mimeData(cut).release());
    return 0;
}

void clearClipboard()
{
    // An empty offer of our own rather than QClipboard::clear(): the files
    // another program offers go either way, and nothing here depends on
    // how the platform treats a selection nobody owns.
    if (QClipboard* board = clipboard())
        board->setMimeData(new QMimeData);
}

bool clipboardHasFiles()
{
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    return data && !readTransferredFiles(*data).paths.isEmpty();
}

int pasteFromClipboard(QWidget* owner, const QByteArray& folder)
{
    QClipboard* board = clipboard();
    if (!board)
        return ENOTSUP;
    const QMimeData* data = board->mimeData();
    if (!data)
        return ENOENT;
    const TransferredFiles files = readTransferredFiles(*data);
    if (files.paths.isEmpty())
        return ENOENT;
    FileOperationRequest request;
    request.kind = files.cut ? FileOperationKind::Move : FileOperationKind::Copy;
    request.flags.literalNames = true;  // a '*' in a pasted name is part of the name
    for (const QByteArray& path : files.paths)
        request.sources << decodeFileName(path);
    request.destination = decodeFileName(folder);
    // A cut is taken off the clipboard once the move has gone through
    // whole - unless something else was put there while it ran; the work
    // itself goes on in the background.
    auto outcome = std::make_shared<int>(0);
    const bool cut = files.cut;
    QPointer<QClipboard> guardedBoard(board);
    const QMimeData* offered = data;
    startFileOperation(owner, request, [outcome, cut, guardedBoard, offered](const FileOperationResult& result) {
        *outcome = result.resultCode;
        if (cut && guardedBoard && guardedBoard->mimeData() == offered && result.resultCode == 0 && !result.aborted)
            guardedBoard->clear();
    });
    return *outcome;
}

}  // namespace platform
