// A paste: what another program put on the clipboard, read the way the
// shell controls read it (our identifier lists first, then text/uri-list,
// then the GNOME list, with the KDE cut mark). The first byte says which
// formats the clipboard offers; the fields that follow are their bytes.
#include "FuzzSupport.h"

#include "controls/views/ClipboardPaste.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Every part of an accepted path names a folder on the way down, or the
// object itself: never "." or "..".
bool isPlainAbsolute(const QByteArray& path)
{
    if (!path.startsWith('/') || path.contains('\0'))
        return false;
    for (const QByteArray& part : path.split('/'))
        if (part == "." || part == "..")
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t offered = data[0];
    const QList<QByteArray> fields = fuzz::splitFields(fuzz::bytesOf(data + 1, size - 1), 4);
    auto* mime = new QMimeData;
    if (offered & 1)
        mime->setData(QString::fromLatin1(platform::kShellIdListMime), fields[0]);
    if (offered & 2)
        mime->setData(QString::fromLatin1(platform::kUriListMime), fields[1]);
    if (offered & 4)
        mime->setData(QString::fromLatin1(platform::kGnomeCopiedFilesMime), fields[2]);
    if (offered & 8)
        mime->setData(QString::fromLatin1(platform::kKdeCutSelectionMime), fields[3]);
    QGuiApplication::clipboard()->setMimeData(mime);

    const controls::ClipboardPaste paste = controls::ReadClipboardPaste();
    for (const QString& name : paste.names) {
        const QByteArray raw = platform::encodeFileName(name);
        fuzz::check(isPlainAbsolute(raw), "a pasted name is no plain absolute path");
        QByteArray last = raw;
        while (last.endsWith('/'))
            last.chop(1);
        fuzz::check(platform::isSafeChildName(last.mid(last.lastIndexOf('/') + 1)),
                    "a pasted name ends in a name that may not be made");
    }
    return 0;
}
