/*
 * Wraps the engine's identifier-list, folder, icon and mount functions for the dialog controls.
 * Comparison and binding go through the folder from DesktopShellFolder. Special folders map a
 * dialog number to an engine folder and then to a list, and SpecialFolderOfIdList searches that
 * mapping backwards. Two atomic counters let DriveValidationPause objects hold off ValidateDrives
 * while any of them is alive.
 */
#include "dialog/common/VtShellUtils.h"

#include "framework/Exceptions.h"
#include "platform/filetypes/IconStore.h"
#include "platform/folders/DesktopFolder.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/posix/MountTable.h"
#include "shell/PathText.h"
#include "shell/ShellFolders.h"
#include "shell/ShellState.h"
#include "shell/SystemImageList.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include <atomic>

namespace dialog {

using shell::TZavShellFolder;

std::size_t IdListSize(PCItemIDList list)
{
    return shell::IDListSize(list);
}

PItemIDList CopyIdList(PCItemIDList list)
{
    // A missing list becomes the empty list, the same list SpecialFolderLocation gives for the
    // desktop.
    return list ? shell::IDListClone(list) : platform::idListEmpty();
}

PItemIDList ConcatIdLists(PCItemIDList a, PCItemIDList b)
{
    return shell::IDListConcat(a, b);
}

namespace {

bool isDesktopChild(PCItemIDList list)
{
    using platform::ItemKind;
    // Only lists whose itemKind is one of these reach the desktop comparison; any other kind makes
    // CompareIdLists answer kCompareFailed.
    switch (platform::itemKind(list)) {
    case ItemKind::Home:
    case ItemKind::Computer:
    case ItemKind::Network:
    case ItemKind::Trash:
    case ItemKind::File: return true;
    default: return false;
    }
}

}  // namespace

int CompareIdLists(PCItemIDList a, PCItemIDList b)
{
    // One none and one list answer -1 in either order, so this result tells inequality, not an
    // order.
    if (!a || !b)
        return (!a && !b) ? 0 : -1;
    const bool aEmpty = shell::IDListCount(a) == 0;
    const bool bEmpty = shell::IDListCount(b) == 0;
    if (aEmpty || bEmpty)
        return (aEmpty && bEmpty) ? 0 : -1;
    // The desktop answers "equal" for bytes that are none of its children,
    // which would make any two unreadable lists the same object.
    if (!isDesktopChild(a) || !isDesktopChild(b))
        return kCompareFailed;
    const auto desktop = DesktopShellFolder();
    if (!desktop)
        return kCompareFailed;
    const int order = desktop->compareIds(0, a, b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

platform::RefPtr<platform::ShellFolder2> DesktopShellFolder()
{
    // Until the engine sets its shared desktop, each call makes a new folder with
    // createDesktopFolder.
    return shell::DesktopFolder ? shell::DesktopFolder : platform::createDesktopFolder();
}

int BindToFolder(PCItemIDList list, ShellFolderPtr& folder)
{
    const auto desktop = DesktopShellFolder();
    if (!list || shell::IDListCount(list) == 0) {
        folder = desktop;
        return 0;
    }
    // The out value is cleared first, so a failed bind cannot leave the caller's old folder in it.
    // No folder and no error code still answers ENOENT.
    folder.reset();
    const int error = desktop->bindToObject(list, folder);
    return folder ? 0 : (error ? error : ENOENT);
}

int PathToIdList(const QString& path, PItemIDList& list)
{
    int error = 0;
    // An empty path never reaches the parser and ends as ENOENT, like a parse that fails without a
    // code.
    list = path.isEmpty() ? nullptr : shell::IDListFromPath(path, &error);
    if (!list && !error)
        error = ENOENT;
    return list ? 0 : error;
}

QString IdListToPath(PCItemIDList list)
{
    return shell::PathFromIDList(list ? list : shell::DesktopIDList);
}

namespace {

// The dialog family's special-folder numbers and the engine's folder each
// stands for; numbers missing here have no folder on this system.
TZavShellFolder engineFolderOf(int number)
{
    using namespace shell;
    // Numbers without a case, such as 12, 15, 30, 45 and 47 to 49, give SF_INVALID.
    switch (number) {
    case 0: return SF_DESKTOP;
    case 1: return SF_INTERNET;
    case 2: return SF_PROGRAMS;
    case 3: return SF_CONTROLS;
    case 4: return SF_PRINTERS;
    case 5: return SF_PERSONAL;
    case 6: return SF_FAVORITES;
    case 7: return SF_STARTUP;
    case 8: return SF_RECENT;
    case 9: return SF_SENDTO;
    case 10: return SF_BITBUCKET;
    case 11: return SF_STARTMENU;
    case 13: return SF_MY_MUSIC;
    case 14: return SF_MY_VIDEOS;
    case 16: return SF_DESKTOPDIRECTORY;
    case 17: return SF_DRIVES;
    case 18: return SF_NETWORK;
    case 19: return SF_NETHOOD;
    case 20: return SF_FONTS;
    case 21: return SF_TEMPLATES;
    case 22: return SF_COMMON_STARTMENU;
    case 23: return SF_COMMON_PROGRAMS;
    case 24: return SF_COMMON_STARTUP;
    case 25: return SF_COMMON_DESKTOPDIRECTORY;
    case 26: return SF_APPDATA;
    case 27: return SF_PRINTHOOD;
    case 28: return SF_LOCAL_APPDATA;
    case 29: return SF_ALTSTARTUP;
    case 31: return SF_COMMON_FAVORITES;
    case 32: return SF_INTERNET_CACHE;
    case 33: return SF_COOKIES;
    case 34: return SF_HISTORY;
    case 35: return SF_COMMON_APPDATA;
    case 36: return SF_WINDOWS;
    case 37: return SF_SYSTEM;
    case 38: return SF_PROGRAM_FILES;
    case 39: return SF_MYPICTURES;
    case 40: return SF_PROFILE;
    case 41: return SF_SYSTEMX86;
    case 42: return SF_PROGRAM_FILESX86;
    case 43: return SF_PROGRAM_FILES_COMMON;
    case 44: return SF_PROGRAM_FILES_COMMONX86;
    case 46: return SF_COMMON_DOCUMENTS;
    default: return SF_INVALID;
    }
}

}  // namespace

PItemIDList SpecialFolderLocation(int number)
{
    // Example: 0x91 keeps 0x11, which is 17 (kComputerFolderNumber) and maps to SF_DRIVES. The
    // desktop gets the empty list without asking the engine.
    const TZavShellFolder folder = engineFolderOf(number & 0x7F);
    if (folder == shell::SF_INVALID)
        return nullptr;
    if (folder == shell::SF_DESKTOP)
        return platform::idListEmpty();
    return shell::SpecialFolderIDList(folder);
}

QString SpecialFolderLocationPath(int number)
{
    // The list is needed only for its path and is freed here.
    PItemIDList list = SpecialFolderLocation(number);
    const QString path = list ? IdListToPath(list) : QString();
    shell::IDListFree(list);
    return path;
}

int SpecialFolderOfIdList(PCItemIDList list)
{
    // Numbers are tried upward and each location is freed after its pass, so the lowest number of
    // a folder wins. kCompareFailed never counts as a match. The empty list matches number 0, and
    // none matches no number.
    for (int number = 0; number < kNoSpecialFolder; ++number) {
        platform::IdListPtr location(SpecialFolderLocation(number));
        if (location && CompareIdLists(location.get(), list) == 0)
            return number;
    }
    return kNoSpecialFolder;
}

std::uint32_t NameKindFlags(int kind)
{
    switch (kind) {
    case nkInFolder: return platform::SHGDN_INFOLDER;
    case nkForParsing: return platform::SHGDN_FORPARSING;
    // Editing names add the in-folder flag; any kind outside 1 to 3 falls back to SHGDN_NORMAL.
    case nkForEditing: return platform::SHGDN_INFOLDER | platform::SHGDN_FOREDITING;
    default: return platform::SHGDN_NORMAL;
    }
}

QString GetDisplayName(const ShellFolderPtr& folder, PCItemIDList relative, int kind)
{
    ShellFolderPtr target = folder ? folder : ShellFolderPtr(DesktopShellFolder());
    const PCItemIDList item = relative ? relative : shell::DesktopIDList;
    platform::StrRet name;
    // Any nonzero answer of displayNameOf gives empty text; otherwise the StrRet is turned into
    // text together with its item.
    if (target->displayNameOf(item, NameKindFlags(kind), name) != 0)
        return {};
    return shell::StrRetToText(item, name);
}

QString GetAbsoluteDisplayName(PCItemIDList list)
{
    // A list of two or more levels is named by its parent: the first Count - 1 levels are bound
    // and the last item is named inside them. A list of zero or one level is named by the desktop
    // directly.
    if (shell::IDListCount(list) > 1) {
        platform::IdListPtr parent(shell::IDListCloneFirst(list, shell::IDListCount(list) - 1));
        ShellFolderPtr folder;
        const int error = BindToFolder(parent.get(), folder);
        if (error)
            throw framework::Exception(shell::SysErrorText(error));
        return GetDisplayName(folder, shell::IDListLast(list), nkInFolder);
    }
    return GetDisplayName({}, list, nkInFolder);
}

framework::ImageList* GetSystemImageList(int size)
{
    // Made once and freed with the application; the small list is the
    // engine's own when it runs.
    static QPointer<shell::TZavSystemImageList> lists[2];
    // Any size other than 1 means the small list, which is the engine's SystemImages when that
    // exists.
    const int which = size == 1 ? 1 : 0;
    if (which == 0 && shell::SystemImages)
        return shell::SystemImages;
    // QPointer turns null once the object it tracks is deleted, and a new list is then made here.
    if (!lists[which]) {
        lists[which] = new shell::TZavSystemImageList(QCoreApplication::instance());
        lists[which]->setSize(which == 1 ? shell::si_large : shell::si_small);
    }
    return lists[which];
}

int GetSystemImageIndex(PCItemIDList list, bool open)
{
    const int index = shell::TZavSystemImageList::IconIndexOfIDList(list ? list : shell::DesktopIDList, false, open);
    return index < 0 ? 0 : index;
}

int GetSystemImageIndex(const QString& path, bool open)
{
    const int index = shell::TZavSystemImageList::IconIndexOfPath(path, false, false, open);
    return index < 0 ? 0 : index;
}

int SharedOverlayIndex()
{
    return platform::IconStore::instance().overlayIndexOf(QStringLiteral("emblem-shared"));
}

int LinkOverlayIndex()
{
    return platform::IconStore::kLinkOverlayIndex;
}

bool IsNetworkDriveConnected(const QString& mountPoint)
{
    return IsNetworkDriveConnected(mountPoint, *platform::MountTable::current());
}

bool IsNetworkDriveConnected(const QString& mountPoint, const platform::MountTable& table)
{
    // Both sides are cleaned, so "/mnt/x/" and "/mnt/x" name the same point. The table is walked
    // from its end, so the last matching mount decides.
    const QString point = QDir::cleanPath(mountPoint);
    // A later mount on the same point hides the earlier one.
    const auto& mounts = table.mounts();
    for (auto it = mounts.crbegin(); it != mounts.crend(); ++it)
        if (QDir::cleanPath(it->mountPoint) == point)
            return it->isNetwork;
    return false;
}

QString FormatStrPos(const QString& format, const QStringList& strings)
{
    // The count is checked first, so even an empty format raises when given 51 strings.
    if (strings.size() > 50)
        throw framework::Exception(QStringLiteral("FormatStrPos: Too many substitution strings"));
    if (format.isEmpty())
        return {};
    QString result;
    result.reserve(format.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A lone "%" at the end is copied as it stands, and so is one followed by a non-digit or
        // by 0.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            result += c;
            continue;
        }
        const QChar next = format.at(i + 1);
        if (next == QLatin1Char('%')) {
            result += c;
            ++i;
            continue;
        }
        if (!next.isDigit() || next == QLatin1Char('0')) {
            result += c;
            continue;
        }
        qsizetype end = i + 1;
        int number = 0;
        // Digits are read while the number is below 100, so at most three: "%1234" reads 123 and
        // leaves "4" as text. A number outside 1..size is dropped with its digits, so "%1%%%3"
        // with {"x"} gives "x%".
        while (end < format.size() && format.at(end).isDigit() && number < 100)
            number = number * 10 + format.at(end++).digitValue();
        if (number >= 1 && number <= strings.size())
            result += strings.at(number - 1);
        i = end - 1;
    }
    return result;
}

namespace {
std::atomic<int> g_validationPauses{0};
std::atomic<int> g_validations{0};
}  // namespace

void ValidateDrives()
{
    // Calls made while a pause is alive do nothing and are not counted.
    if (g_validationPauses.load() > 0)
        return;
    ++g_validations;
    // The mount table is re-read when the kernel reports a change, so the
    // Computer folder's answer is current; asking keeps the calling order.
    platform::IdListPtr computer(SpecialFolderLocation(kComputerFolderNumber));
    ShellFolderPtr folder;
    if (computer && BindToFolder(computer.get(), folder) == 0)
        folder->attributesOf(shell::DesktopIDList, platform::SFGAO_VALIDATE);
}

int ValidateDrivesCount()
{
    return g_validations.load();
}

DriveValidationPause::DriveValidationPause()
{
    // Pauses nest: each object adds one and its destructor takes it back, so validation resumes
    // only after the last one goes.
    ++g_validationPauses;
}

DriveValidationPause::~DriveValidationPause()
{
    --g_validationPauses;
}

QString AppendCharIfMissing(const QString& text, QChar c)
{
    // "/home" with '/' gives "/home/"; empty text stays empty, so no lone separator is made.
    if (text.isEmpty() || text.endsWith(c))
        return text;
    return text + c;
}

QString TrimTrailingControls(const QString& text)
{
    qsizetype end = text.size();
    // Codes up to 32 include the space, so "a b \t" becomes "a b".
    while (end > 0 && text.at(end - 1).unicode() <= 32)
        --end;
    return text.left(end);
}

}  // namespace dialog
