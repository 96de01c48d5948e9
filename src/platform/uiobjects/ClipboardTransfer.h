#pragma once

#include <QByteArray>

class QWidget;

// Cut, copy and paste of files through the system clipboard (UI thread
// only). Without a GUI application there is no clipboard: ENOTSUP.
namespace platform {

class DataObject;

// Puts the data object's formats on the clipboard, marked for a move when `cut`.
int putOnClipboard(const DataObject& data, bool cut);
// Leaves the clipboard offering nothing: after a cut or copy that put
// nothing there, a later paste must not bring what was copied before.
void clearClipboard();
// Whether the clipboard names at least one local file that a paste may take.
bool clipboardHasFiles();
// Copies (or, after a cut, moves) the clipboard's files into `folder` with
// the file-operation runner. After a completed move the clipboard is
// cleared, as file managers do, so a second paste does not fail. 0, or the
// operation's error; ENOENT when the clipboard names no acceptable file.
int pasteFromClipboard(QWidget* owner, const QByteArray& folder);

}  // namespace platform
