/*
 * Implements thumb. It requires exactly three arguments and a SIZE that is an integer from 1 to
 * 4096, asks a TShellBrowser for the object's thumbnail within SIZE x SIZE, and writes it as PNG.
 */
#include "cli/Commands.h"
#include "cli/EscapedText.h"

#include "platform/posix/FileNameCodec.h"
#include "shell/ShellBrowser.h"

#include <QImageWriter>

using namespace shell;

namespace cli {

int thumbCommand(const QStringList& arguments)
{
    if (arguments.size() != 3) {
        reportError(QStringLiteral("usage: vantrel-shell thumb PATH OUT.png SIZE"));
        return 2;
    }
    bool ok = false;
    const int size = arguments.at(2).toInt(&ok);
    // A non-number sets ok to false, so "abc", "0", "-3" and "5000" all give exit 2.
    if (!ok || size <= 0 || size > 4096) {
        reportError(QStringLiteral("SIZE must be a number of pixels from 1 to 4096"));
        return 2;
    }
    const QString path = absoluteArgumentPath(arguments.at(0));
    TShellBrowser browser;
    browser.SetShowErrorMessages(false);
    browser.SetObjectName(path);
    const QImage thumbnail = browser.GetThumbnailBitmap(size, size, false);
    // A missing thumbnail gives exit 1, which is distinct from the usage and write errors that
    // give 2.
    if (thumbnail.isNull()) {
        reportError(QStringLiteral("no thumbnail for ") + QString::fromUtf8(escaped(path)));
        return 1;
    }
    const QString out = absoluteArgumentPath(arguments.at(1));
    // The output name makes a round trip through the file-name codec before QImageWriter opens it.
    QImageWriter writer(platform::decodeFileName(platform::encodeFileName(out)), "png");
    if (!writer.write(thumbnail)) {
        reportError(QStringLiteral("cannot write ") + QString::fromUtf8(escaped(out)) + QStringLiteral(": ")
                    + writer.errorString());
        return 2;
    }
    return 0;
}

}  // namespace cli
