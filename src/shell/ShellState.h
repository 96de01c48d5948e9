#pragma once

// The process-wide values of the shell engine. InitShellEngine writes them
// and DoneShellEngine clears them, on the main thread while no worker runs;
// everybody else only reads them in between. The exception is the thumbnail
// provider, which the application may set at any time (hence its accessors).

#include "shell/IdList.h"

#include <QImage>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace shell {

// The desktop folder (root of the namespace); none outside start-up/shutdown.
extern platform::RefPtr<platform::ShellFolder2> DesktopFolder;
// The empty list; static, never freed.
extern const PCItemIDList DesktopIDList;
// Lists of the special folders, indexed 1..50 by TZavShellFolder; entry 3
// (SF_DESKTOP) stays none; none for folders this system does not have.
extern PItemIDList SpecialFolderIDLists[51];
// Alias of SpecialFolderIDLists[SF_NETWORK]; not separately owned.
extern PCItemIDList NetworkIDList;
// The version flags. The modern code paths are taken on Linux: all true.
extern bool IsXPOrLater;
extern bool IsVistaOrLater;
extern bool IsWin7OrLater;
// Serialises the legacy thumbnail extraction; exists between init and done.
extern std::unique_ptr<std::mutex> ThumbnailLock;
// Root of the volume that holds the system: "/".
extern QString SystemDriveRoot;
// Captions of the location column and the default new folder name.
extern QString InFolderText;
extern QString NewFolderText;
// Background-menu captions by the ids the menus use (see ShellMenuText).
extern QMap<int, QString> ShellMenuTexts;
// Kept for the calling structure only: no long-path prefix exists on Linux.
extern QString LongPathPrefix;
// Nothing sets it; there is no redirection to switch off on Linux.
extern bool DisableWow64Redirection;

// Caption of one background-menu id; empty when unknown.
QString ShellMenuText(int id);

// The application's thumbnail hook: (user value, object path, width, height,
// bitmap to fill) -> whether it delivered one.
using TThumbnailProviderCallback = std::function<bool(quint32 userValue, const QString& path, int width,
                                                      int height, QImage& bitmap)>;
struct TThumbnailProvider {
    TThumbnailProviderCallback callback;
    quint32 userValue = 0;
};
void SetThumbnailProvider(TThumbnailProviderCallback callback, quint32 userValue);
// A copy of the current hook (safe on any thread); no callback when none is set.
TThumbnailProvider ThumbnailProvider();

}  // namespace shell
