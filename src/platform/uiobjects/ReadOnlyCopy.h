#pragma once

#include <QByteArray>

// "Open (Read-Only)": the document is opened as a copy that its application
// cannot write back to the record (docs/platform.md, "Read-only copies").
// The copy goes to a private folder, $XDG_RUNTIME_DIR/vantrelfd/readonly
// (the cache folder when there is no runtime folder), named
// "stem (read-only).ext" and made read-only. Any thread; it reads the
// whole document, so a caller keeps it off the window's thread for a slow
// volume.
namespace platform {

// The folder copies go to; made (mode 0700) when missing.
QByteArray readOnlyCopyFolder();
// Copies the regular file at `rawPath` there under the first free name of
// "stem (read-only).ext", then takes every write permission away. 0 and the
// copy in `copy`, or an errno (no partial copy is left behind).
int makeReadOnlyCopy(const QByteArray& rawPath, QByteArray& copy);

}  // namespace platform
