#include "shell/ShellEngine.h"

#include "platform/folders/DesktopFolder.h"
#include "platform/namespace/DetailsColumns.h"
#include "platform/namespace/Namespace.h"
#include "platform/namespace/NamespaceRoots.h"
#include "shell/ShellBrowserError.h"
#include "shell/ShellFolders.h"
#include "shell/ShellState.h"
#include "shell/SystemImageList.h"

namespace shell {

namespace {

// The program's own captions for the background menu, by the ids the menus
// ask for (the shell string table does not exist on Linux).
QMap<int, QString> menuTexts()
{
    return {
        {16384, QStringLiteral("T&humbnails")}, {4205, QStringLiteral("T&humbnails")},
        {8499, QStringLiteral("Thumbnails")},   {33577, QStringLiteral("Ico&ns")},
        {33578, QStringLiteral("&Small Icons")}, {33579, QStringLiteral("&List")},
        {33580, QStringLiteral("&Details")},    {33585, QStringLiteral("&View")},
        {33582, QStringLiteral("&View")},       {33562, QStringLiteral("&Paste")},
        {33555, QStringLiteral("P&roperties")}, {5268, QStringLiteral("R&efresh")},
        {5297, QStringLiteral("R&efresh")},     {30315, QStringLiteral("Ne&w")},
        {30317, QStringLiteral("&Folder")},     {30318, QStringLiteral("&Link")},
        {4259, QStringLiteral("Arrange &Icons By %s")}, {50690, QStringLiteral("S&ort by:")},
    };
}

}  // namespace

void LoadShellFunctions()
{
    // Nothing is looked up at run time on Linux: the services are our own
    // and linked in. What remains is preparing the texts.
    LongPathPrefix.clear();
    InFolderText = QStringLiteral("In Folder");
    NewFolderText = QStringLiteral("New Folder");
    ShellMenuTexts = menuTexts();
    platform::setInFolderTitle(InFolderText);
}

void InitShellEngine()
{
    IsXPOrLater = IsVistaOrLater = IsWin7OrLater = true;
    platform::NamespaceRoots::refresh();
    DesktopFolder = platform::createDesktopFolder();
    if (!DesktopFolder)
        throw EShellBrowserError(QStringLiteral("Shell Components: Cannot open Shell!"));
    for (int i = 1; i <= SF_INVALID; ++i)
        SpecialFolderIDLists[i] = i == SF_DESKTOP ? nullptr : SpecialFolderIDList(i);
    NetworkIDList = SpecialFolderIDLists[SF_NETWORK];
    ThumbnailLock = std::make_unique<std::mutex>();
    SystemDriveRoot = QStringLiteral("/");
    CreateSystemImages();
}

void DoneShellEngine()
{
    FreeSystemImages();
    ThumbnailLock.reset();
    for (PItemIDList& list : SpecialFolderIDLists) {
        IDListFree(list);
        list = nullptr;
    }
    NetworkIDList = nullptr;
    DesktopFolder.reset();
    SystemDriveRoot.clear();
}

void UnloadShellFunctions()
{
    LongPathPrefix.clear();
    InFolderText.clear();
    NewFolderText.clear();
    ShellMenuTexts.clear();
}

}  // namespace shell
