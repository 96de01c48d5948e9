/*
 * Reads the clipboard's file list through the platform's transfer-format reader and tells the user
 * what a paste leaves out. Accepted paths are decoded into the platform's file-name form. Refused
 * and non-local entries are kept as UTF-8 text, used only for the message.
 */
#include "controls/views/ClipboardPaste.h"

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
    // With no clipboard data, the paste comes back with all three lists empty.
    if (!data)
        return paste;
    const platform::TransferredFiles files = platform::readTransferredFiles(*data);
    for (const QByteArray& path : files.paths)
        paste.names.append(platform::decodeFileName(path));
    for (const QByteArray& entry : files.refused)
        paste.refused.append(QString::fromUtf8(entry));
    for (const QByteArray& entry : files.notLocal)
        paste.notLocal.append(QString::fromUtf8(entry));
    return paste;
}

void ReportRefusedPaste(const ClipboardPaste& paste)
{
    if (paste.refused.isEmpty())
        return;
    QStringList unsafe;
    // Refused entries that are not in notLocal are the unsafe names, so a refused entry is not
    // listed under both headings.
    for (const QString& entry : paste.refused)
        if (!paste.notLocal.contains(entry))
            unsafe << entry;
    QStringList parts;
    if (!paste.notLocal.isEmpty())
        parts << QCoreApplication::translate("controls", "Only files on this computer can be pasted; left out:\n%1")
                     .arg(paste.notLocal.join(QLatin1Char('\n')));
    if (!unsafe.isEmpty())
        parts << QCoreApplication::translate("controls",
                                             "Names that would lead out of the destination folder are not pasted; "
                                             "left out:\n%1")
                     .arg(unsafe.join(QLatin1Char('\n')));
    // Both groups go into one error box, separated by a blank line.
    framework::showErrorBox(parts.join(QStringLiteral("\n\n")));
}

}  // namespace controls
