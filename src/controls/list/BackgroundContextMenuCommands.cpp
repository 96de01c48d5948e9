// What the background menu's own entries do: a new file from a template,
// links to the clipboard's files, a new link. Every new object is made under
// a name nobody holds (O_EXCL, symlinkat), so nothing existing is replaced,
// and nothing here waits: the new item is looked up right after the list
// re-reads its folder.
#include "controls/list/BackgroundContextMenu.h"

#include "controls/list/ShellList.h"
#include "controls/views/ShowOptions.h"
#include "framework/ErrorBox.h"
#include "platform/changes/ChangeService.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/fileops/FileOperationJournal.h"
#include "platform/uiobjects/NewFileTemplates.h"
#include "platform/uiobjects/ShellContextMenu.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cerrno>
#include <cstring>

namespace controls {

namespace {

// The raw path of a list's folder without its trailing '/' (the root stays "/").
QByteArray rawFolder(const QString& path)
{
    // Example: "/home/a//" becomes "/home/a", while "/" stays "/" because the loop always keeps
    // one byte.
    QByteArray raw = platform::encodeFileName(path);
    while (raw.size() > 1 && raw.endsWith('/'))
        raw.chop(1);
    return raw;
}

QString errorText(int error)
{
    // This is strerror's text for the errno value, decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

void TZavBackgroundContextMenu::Report(const QString& message) const
{
    // Nothing is shown when the list is gone or its kShowErrorMessages option is off. The caller
    // still gets its empty or failure result.
    if (m_list && m_list->Option(kShowErrorMessages))
        framework::showErrorBox(message);
}

void TZavBackgroundContextMenu::StartRename(const QString& path)
{
    if (!m_list)
        return;
    // The folder is read again first, so the object just made has a row to find.
    m_list->IncrementalRefresh();
    for (int row = 0; row < m_list->count(); ++row) {
        TZavShellListItem* item = m_list->ShellItem(row);
        // Exact: another object may differ only in letter case.
        if (!item->IsParentFolderItem() && item->ItemPath() == path) {
            // The first exact match becomes current and its caption editor opens. If nothing
            // matches, the list is left as it is.
            m_list->makeCurrent(item);
            m_list->editCaption(item);
            return;
        }
    }
}

QString TZavBackgroundContextMenu::NewFile(const TZavNewFileMenuItem& item)
{
    // Nothing is made without a list or a file-system path.
    if (!m_list || m_list->Path().isEmpty())
        return {};
    QByteArray made;
    // The type name, extension and template are encoded to raw bytes, and made receives the name
    // that was actually created.
    const int error = platform::createNewFile(rawFolder(m_list->Path()), platform::encodeFileName(item.TypeName()),
                                              platform::encodeFileName(item.TypeKey()),
                                              platform::encodeFileName(item.TemplateFile()), made);
    // EEXIST gets its own message, apart from the general error text.
    if (error == EEXIST) {
        Report(QStringLiteral("File already exists"));
        return {};
    }
    if (error) {
        Report(tr("Unable to create a new %1: %2").arg(item.TypeName(), errorText(error)));
        return {};
    }
    const QString path = platform::decodeFileName(made);
    // The creation is announced and journaled before the rename starts.
    platform::announceChange(platform::shcne::CREATE, path);
    platform::fileOperationJournal().created(m_list, QStringLiteral("New File"), {path});
    StartRename(path);
    return path;
}

QStringList TZavBackgroundContextMenu::PasteLinks()
{
    QStringList failures;
    if (!m_list || m_list->Path().isEmpty())
        return failures;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return failures;
    // Each clipboard path is either linkable, in paths, or refused; refused paths only produce
    // messages and no attempt is made for them.
    const platform::TransferredFiles files = platform::readTransferredFiles(*data);
    const QByteArray folder = rawFolder(m_list->Path());
    QStringList links;
    for (const QByteArray& path : files.paths) {
        QByteArray made;
        // A failure on one file does not stop the remaining ones.
        if (const int error = platform::createLinkIn(folder, path, &made))
            failures << tr("Unable to create a link to %1: %2").arg(platform::decodeFileName(path), errorText(error));
        else
            links << platform::decodeFileName(made);
    }
    // The journal is called with every link made, even when that list is empty.
    platform::fileOperationJournal().created(m_list, QStringLiteral("Link"), links);
    for (const QByteArray& path : files.refused)
        failures << (files.notLocal.contains(path)
                         ? tr("Unable to create a link to %1: not a local file")
                         : tr("Unable to create a link to %1: the name would lead out of this folder"))
                        .arg(platform::decodeFileName(path));
    if (!failures.isEmpty())
        Report(failures.join(QLatin1Char('\n')));
    // An update is scheduled instead of a rename, since several links may have been made.
    m_list->ScheduleUpdate();
    return failures;
}

QString TZavBackgroundContextMenu::NewLink()
{
    // Nothing happens when no chooser is set.
    if (!m_list || m_list->Path().isEmpty() || !ChooseLinkTarget)
        return {};
    const QString target = ChooseLinkTarget(m_list, m_list->Path());
    // An empty answer, such as a cancelled dialog, makes nothing.
    if (target.isEmpty())
        return {};
    QByteArray made;
    if (const int error = platform::createLinkIn(rawFolder(m_list->Path()), platform::encodeFileName(target), &made)) {
        Report(tr("Unable to create a link to %1: %2").arg(target, errorText(error)));
        return {};
    }
    const QString path = platform::decodeFileName(made);
    platform::fileOperationJournal().created(m_list, QStringLiteral("Link"), {path});
    StartRename(path);
    return path;
}

}  // namespace controls
