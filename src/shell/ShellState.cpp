/*
 * Defines the process-wide engine values declared in ShellState.h. The thumbnail provider sits
 * behind a private mutex and is set and copied whole under it, so a reader never gets the callback
 * of one call with the user value of another.
 */
#include "shell/ShellState.h"

namespace shell {

namespace {

// Static two zero bytes: the desktop's list, never freed.
const unsigned char kEmptyList[2] = {0, 0};

std::mutex g_providerMutex;
TThumbnailProvider g_provider;

}  // namespace

platform::RefPtr<platform::ShellFolder2> DesktopFolder;
const PCItemIDList DesktopIDList = reinterpret_cast<PCItemIDList>(kEmptyList);
// There are 51 entries so that index 50 (SF_INVALID) fits, because InitShellEngine fills
// 1..SF_INVALID inclusive; entry 0 is never set.
PItemIDList SpecialFolderIDLists[51] = {};
PCItemIDList NetworkIDList = nullptr;
bool IsXPOrLater = true;
bool IsVistaOrLater = true;
bool IsWin7OrLater = true;
std::unique_ptr<std::mutex> ThumbnailLock;
QString SystemDriveRoot;
QString InFolderText;
QString NewFolderText;
QMap<int, QString> ShellMenuTexts;
QString LongPathPrefix;
bool DisableWow64Redirection = false;

QString ShellMenuText(int id)
{
    return ShellMenuTexts.value(id);
}

void SetThumbnailProvider(TThumbnailProviderCallback callback, quint32 userValue)
{
    std::lock_guard lock(g_providerMutex);
    g_provider.callback = std::move(callback);
    g_provider.userValue = userValue;
}

TThumbnailProvider ThumbnailProvider()
{
    std::lock_guard lock(g_providerMutex);
    // A copy is returned, so callers run the callback without holding the lock.
    return g_provider;
}

}  // namespace shell
