// Facts of the current object: attributes, names, file facts, icons, info
// tip, UI objects and the owner window.
#include "shell/ShellBrowser.h"

#include "platform/base/UiThread.h"
#include "platform/filetypes/IconStore.h"
#include "platform/posix/MountTable.h"
#include "platform/text/DateText.h"
#include "platform/text/TextServices.h"
#include "platform/uiobjects/ShellUIObjects.h"
#include "shell/FolderLister.h"
#include "shell/PathHelpers.h"
#include "shell/ShellBrowserError.h"
#include "shell/ShellBrowserSupport_p.h"

#include <QApplication>
#include <QWidget>

#include <cerrno>
#include <memory>
#include <vector>

namespace shell {

using namespace platform;

namespace {

const QString kNoFolder = QStringLiteral("No valid folder is currently assigned");

}  // namespace

std::uint32_t TShellBrowser::Attributes(std::uint32_t mask)
{
    if (!m_folder || !m_objectList)
        return 0;
    return m_folder->attributesOf(m_objectList, mask) & mask;
}

bool TShellBrowser::hasZipExtension()
{
    return ObjectName().endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
}

bool TShellBrowser::IsFolder()
{
    if (!m_fileSystemOnly)
        return Attributes(SFGAO_FOLDER) != 0;
    const std::uint32_t attributes = Attributes(SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR);
    return (attributes & SFGAO_FOLDER) && (attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR))
           && !hasZipExtension();
}

bool TShellBrowser::HasSubFolders()
{
    if (m_subFolderCache < 0) {
        bool result;
        if (hasZipExtension()) {
            // Archives are folders only for the shell that opens them. Ours
            // does not, so a ".zip" counts by its folder bit when
            // FileSystemOnly is off, and never with it.
            result = !m_fileSystemOnly && Attributes(SFGAO_FOLDER) != 0;
        } else if (m_fileSystemOnly) {
            const std::uint32_t attributes =
                Attributes(SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR);
            result = (attributes & SFGAO_HASSUBFOLDER) && (attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR));
        } else {
            result = Attributes(SFGAO_HASSUBFOLDER) != 0;
        }
        m_subFolderCache = result ? 1 : 0;
    }
    return m_subFolderCache == 1;
}

bool TShellBrowser::IsLink()
{
    return Attributes(SFGAO_LINK) != 0;
}

bool TShellBrowser::IsGhosted()
{
    return Attributes(SFGAO_HIDDEN) != 0;
}

bool TShellBrowser::CanRename()
{
    return Attributes(SFGAO_CANRENAME) != 0;
}

QString TShellBrowser::LinkTarget()
{
    if (!IsLink())
        return {};
    QString target = ResolveLinkTarget(Folder() + ObjectName());
    if (!PathExists(target))
        target.clear();
    return target;
}

QString TShellBrowser::DisplayName(bool inFolder)
{
    if (!m_objectList)
        return {};
    if (!m_folder)
        throw EShellBrowserError(kNoFolder);
    StrRet name;
    QString text;
    if (m_folder->displayNameOf(m_objectList, inFolder ? SHGDN_INFOLDER : SHGDN_NORMAL, name) == 0)
        text = StrRetToText(m_objectList, name);
    if (text.isEmpty())
        text = ObjectName();
    return text;
}

QString TShellBrowser::NetworkRemoteName()
{
    if (!m_objectList)
        return {};
    // A network volume (a mounted share) answers with the mount's source,
    // the Linux form of the server's remote name.
    const QString path = ObjectPath();
    if (path.isEmpty())
        return {};
    const auto table = MountTable::current();
    const Mount* mount = table->mountOf(path);
    if (!mount || !mount->isNetwork || mount->mountPoint != path)
        return {};
    return mount->source;
}

QString TShellBrowser::infoTipOfFacts()
{
    QStringList lines;
    const auto icons = queryInterface<ShellIconSource>(m_folder);
    const QString type = icons ? icons->typeNameOf(m_objectList) : QString();
    if (!type.isEmpty())
        lines << QStringLiteral("Type: ") + type;
    if (FindData()) {
        if (!m_findData.isFolder)
            lines << QStringLiteral("Size: ") + formatByteSize(m_findData.size);
        if (m_findData.modifiedMSecs != platform::FindData::kNoTime)
            lines << QStringLiteral("Date modified: ") + dateText(m_findData.modified());
    } else if (const QString remote = NetworkRemoteName(); !remote.isEmpty()) {
        lines << QStringLiteral("Location: ") + remote;
    }
    return lines.join(QLatin1Char('\n'));
}

QString TShellBrowser::InfoTip(bool slow)
{
    if (!m_folder || !m_objectList)
        return {};
    try {
        if (const auto info = queryInterface<QueryInfo>(UIObjectOf(IID_IQueryInfo))) {
            QString tip;
            if (info->infoTip(slow ? 8u : 0u, tip) == 0)
                return tip;
        }
        // The folders offer no tip objects of their own yet: the tip is made
        // from the object's facts, as the shell's default tip reads.
        return infoTipOfFacts();
    } catch (const std::exception&) {
        return {};
    }
}

bool TShellBrowser::FindData()
{
    if (!m_findData.name.isEmpty())
        return true;
    if (!m_folder || !m_objectList)
        return false;
    // The folder's facts interface is looked up once per binding, not per object.
    detailsFolder();
    if (!m_detailsFacts)
        return false;
    // Filled in place, once per listed object of a details listing.
    if (m_detailsFacts->findDataOf(m_objectList, m_findData) != 0 || m_findData.name.isEmpty()) {
        m_findData = platform::FindData();
        return false;
    }
    return true;
}

QDateTime TShellBrowser::ModifiedTime()
{
    if (!FindData())
        return {};
    return m_findData.modified();
}

qint64 TShellBrowser::FileSize()
{
    if (!m_folder || !m_objectList)
        return 0;
    // On a slow volume the user-interface thread is answered from the
    // listing's facts (the folder knows when): it never waits for the server.
    if (FolderLister::IsSlow(m_folderList)) {
        if (const auto facts = queryInterface<platform::ShellFileFacts>(m_folder.get())) {
            platform::FindData found;
            if (facts->findDataOf(m_objectList, found) == 0)
                return found.isFolder ? 0 : found.size;
            return -1;
        }
    }
    return FileSizeOf(Folder() + ObjectName());
}

namespace {

int iconIndexOf(ShellFolder* folder, const ItemIdList* child, bool open)
{
    const auto icons = queryInterface<ShellIconSource>(folder);
    if (!icons || !child)
        return -1;
    return IconStore::instance().indexOf(icons->iconKeyOf(child, open));
}

}  // namespace

int TShellBrowser::SmallIconIndex()
{
    return iconIndexOf(m_folder.get(), m_objectList, false);
}

int TShellBrowser::OpenIconIndex()
{
    return iconIndexOf(m_folder.get(), m_objectList, true);
}

int TShellBrowser::OverlayIndex()
{
    if (!m_folder || !m_objectList)
        return -1;
    if (const auto icons = queryInterface<ShellIconSource>(m_folder)) {
        try {
            const QString key = icons->overlayKeyOf(m_objectList);
            return key.isEmpty() ? -1 : IconStore::instance().overlayIndexOf(key);
        } catch (const std::exception&) {
            return -1;
        }
    }
    // Folders that name no overlays: links and shared objects get the usual emblems.
    const std::uint32_t attributes = Attributes(SFGAO_LINK | SFGAO_SHARE);
    if (attributes & SFGAO_LINK)
        return IconStore::kLinkOverlayIndex;
    if (attributes & SFGAO_SHARE)
        return IconStore::instance().overlayIndexOf(QStringLiteral("emblem-shared"));
    return -1;
}

int TShellBrowser::DesktopIconIndex()
{
    return IconStore::instance().indexOf(QStringLiteral("user-desktop"));
}

QString TShellBrowser::DesktopDisplayName()
{
    StrRet name;
    const auto desktop = desktopFolder();
    if (desktop->displayNameOf(DesktopIDList, SHGDN_NORMAL, name) == 0)
        return StrRetToText(DesktopIDList, name);
    return {};
}

// ---- UI objects and windows ------------------------------------------------------

RefPtr<RefCounted> TShellBrowser::UIObjectOf(const QUuid& iid, int* error)
{
    if (error)
        *error = 0;
    std::vector<PItemIDList> items;
    struct Release {
        std::vector<PItemIDList>& lists;
        ~Release()
        {
            for (PItemIDList list : lists)
                IDListFree(list);
        }
    } release{items};

    // Puts back the folder and object that multi-object requests move away from.
    struct Restore {
        TShellBrowser* browser;
        PItemIDList folder;
        PItemIDList object;
        ~Restore()
        {
            try {
                if (folder && !IDListEqual(folder, browser->m_folderList))
                    browser->SetFolderIDList(folder);
            } catch (...) {
                // The folder was bound a moment ago; if it is gone now the
                // browser stays where the entries left it.
            }
            browser->SetObjectIDList(object);
            IDListFree(folder);
            IDListFree(object);
        }
    };
    std::unique_ptr<Restore> restore;

    if (m_multiObjects.isEmpty()) {
        items.push_back(IDListClone(m_objectList));
    } else if (m_multiObjects.size() == 1) {
        SetObjectName(m_multiObjects.first());
        items.push_back(IDListClone(m_objectList));
    } else {
        // Entries on several volumes cannot be named by one folder: their
        // data object is made by the desktop from absolute lists.
        bool oneVolume = true;
        if (iid == IID_IDataObject) {
            const auto table = MountTable::current();
            QString first;
            for (const QString& entry : std::as_const(m_multiObjects)) {
                const QString volume = table->volumeOf(entry);
                if (volume.isEmpty())
                    continue;
                if (first.isEmpty())
                    first = volume;
                else if (volume != first)
                    oneVolume = false;
            }
        }
        if (!oneVolume) {
            for (int i = 0; i < m_multiObjects.size();) {
                PItemIDList list = IDListFromPath(m_multiObjects.at(i));
                if (!list) {
                    m_multiObjects.removeAt(i);
                    continue;
                }
                items.push_back(list);
                ++i;
            }
            const auto source = queryInterface<ShellUIObjectSource>(desktop());
            if (!source)
                throw framework::EOleError(SysErrorText(ENOTSUP));
            RefPtr<RefCounted> result;
            const std::vector<const ItemIdList*> children(items.begin(), items.end());
            if (const int error = source->uiObjectOf(QApplication::activeWindow(), children, iid, result))
                throw framework::EOleError(SysErrorText(error));
            return result;
        }
        // The current object is put aside, and so is its folder: absolute
        // entries bind their volume's root, and the object's list means
        // nothing in another folder. Both come back once the folder that
        // the items are relative to has made the object.
        restore.reset(new Restore{this, IDListClone(m_folderList), IDListClone(m_objectList)});
        for (int i = 0; i < m_multiObjects.size();) {
            const QString entry = m_multiObjects.at(i);
            PItemIDList list = nullptr;
            if (entry.startsWith(QLatin1Char('/')) && !IsDriveRoot(entry)) {
                const QString root = MountTable::current()->volumeOf(entry);
                SetFolder(root);
                QString rest = entry.mid(root.size());
                while (rest.startsWith(QLatin1Char('/')))
                    rest.remove(0, 1);
                list = IDListFromPath(m_folder, rest);
            } else if (m_folder) {
                list = IDListFromPath(m_folder, entry);
            }
            if (!list) {
                try {
                    SetObjectName(entry);
                    list = IDListClone(m_objectList);
                } catch (const EShellBrowserError&) {
                    m_multiObjects.removeAt(i);
                    continue;
                }
            }
            items.push_back(list);
            ++i;
        }
    }
    if (!m_folder)
        throw EShellBrowserError(kNoFolder);
    const auto source = queryInterface<ShellUIObjectSource>(m_folder);
    if (!source) {
        // Computer and Network hand out no UI objects of their own.
        if (error)
            *error = ENOTSUP;
        return {};
    }
    RefPtr<RefCounted> result;
    const std::vector<const ItemIdList*> children(items.begin(), items.end());
    if (const int failure = source->uiObjectOf(OwnerWindow(false), children, iid, result)) {
        if (error)
            *error = failure;
        return {};
    }
    return result;
}

QWidget* TShellBrowser::OwnerWindow(bool force)
{
    if (!force && !m_showErrorMessages && (m_enumerator || !IsUnderNetwork(ObjectAbsoluteIDList()))
        && !HasExtension(Folder(), QStringLiteral(".zip")))
        return nullptr;
    // Windows belong to the user-interface thread: a browser of a worker
    // hands none to the namespace.
    if (!onUserInterfaceThread(UiThreadUse::Windows))
        return nullptr;
    if (auto* widget = qobject_cast<QWidget*>(parent()); widget && widget->testAttribute(Qt::WA_WState_Created))
        return widget;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    return MainWindowHandle();
}

}  // namespace shell
