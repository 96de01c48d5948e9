#pragma once

#include <QStringList>

// What a paste would bring: the local files named on the clipboard (by this
// program or another file manager), and the entries it leaves out (files
// of other machines, names that are not safe). User-interface thread only.
namespace controls {

struct ClipboardPaste {
    QStringList names;     // local paths, the platform's lossless form
    QStringList refused;   // as the clipboard gave them
    QStringList notLocal;  // those of `refused` that name no file of this computer
};

ClipboardPaste ReadClipboardPaste();
// Tells the user, in the error box, which entries a paste left out and why
// (not on this computer, or a name that would leave the destination);
// nothing when there are none.
void ReportRefusedPaste(const ClipboardPaste& paste);

}  // namespace controls
