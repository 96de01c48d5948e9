/*
 * Reads the transferred file list from the clipboard, decoding paths with the file-name codec and
 * keeping refused entries as UTF-8 text, and shows the refused ones in one error box.
 */
#include "controls/ClipboardPaste.h"

#include "framework/ErrorBox.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

namespace controls {

ClipboardPaste ReadClipboardPaste()
{
    ClipboardPaste paste;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // With no clipboard data, the result is an empty paste.
    if (!data)
        return paste;
    const platform::TransferredFiles files = platform::readTransferredFiles(*data);
    // decodeFileName keeps bytes that are not valid UTF-8, so each name still names its file.
    for (const QByteArray& path : files.paths)
        paste.names.append(platform::decodeFileName(path));
    for (const QByteArray& entry : files.refused)
        paste.refused.append(QString::fromUtf8(entry));
    return paste;
}

void ReportRefusedPaste(const QStringList& refused)
{
    // Nothing is shown when nothing was refused.
    if (refused.isEmpty())
        return;
    framework::showErrorBox(
        QCoreApplication::translate("controls", "Only files on this computer can be pasted; left out:\n%1")
            .arg(refused.join(QLatin1Char('\n'))));
}

}  // namespace controls
