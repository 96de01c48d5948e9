// One context menu for objects of several folders or volumes, made through
// the Desktop from their absolute lists, and the drop-file form of paths.
#include "shell/ShellBrowser.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"
#include "shell/DesktopFolderProxy.h"
#include "shell/PathHelpers.h"
#include "shell/ShellBrowserSupport_p.h"

namespace shell {

using namespace platform;

RefPtr<ContextMenu> TShellBrowser::MultiFolderMenu()
{
    std::vector<IdListPtr> lists;
    for (int i = 0; i < m_multiObjects.size();) {
        const QString& entry = m_multiObjects.at(i);
        IdListPtr list(IDListFromPath(IsAbsolutePath(entry) ? entry : Folder() + entry));
        if (!list) {
            m_multiObjects.removeAt(i);
            continue;
        }
        lists.push_back(std::move(list));
        ++i;
    }
    if (lists.empty())
        return {};
    std::vector<const ItemIdList*> children;
    for (const IdListPtr& list : lists)
        children.push_back(list.get());

    // One data object for all the objects, made by the desktop; the proxy
    // answers every request for "these objects' data" with it.
    const auto desktop = queryInterface<ShellUIObjectSource>(this->desktop());
    RefPtr<RefCounted> data;
    if (!desktop || desktop->uiObjectOf(OwnerWindow(false), children, IID_IDataObject, data) != 0)
        return {};
    const RefPtr<TZavDesktopFolder> proxy(new TZavDesktopFolder(queryInterface<DataObject>(data)));
    proxy->setSlowVolumeAnswers(m_slowVolumeAnswers);
    RefPtr<RefCounted> menu;
    if (proxy->uiObjectOf(OwnerWindow(false), children, IID_IContextMenu, menu) != 0)
        return {};
    return queryInterface<ContextMenu>(menu);
}

QByteArray TShellBrowser::GetDropFiles(const QStringList& paths)
{
    QByteArray uriList;
    for (const QString& path : paths)
        uriList += fileUriOf(encodeFileName(path)) + "\r\n";
    return uriList;
}

}  // namespace shell
