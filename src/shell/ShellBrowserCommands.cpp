// Verbs by name, rename, the background menu and opening several objects:
// the commands of TShellBrowser that show no menu.
#include "shell/ShellBrowser.h"

#include "platform/base/UiThread.h"
#include "shell/PathHelpers.h"
#include "shell/ShellBrowserCommands_p.h"
#include "shell/ShellBrowserError.h"

#include <QGuiApplication>

#include <cerrno>

using namespace platform;

namespace shell {

WaitCursor::WaitCursor()
{
    if (platform::onUserInterfaceThread(platform::UiThreadUse::Windows)) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_set = true;
    }
}

void WaitCursor::release()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
    m_set = false;
}

bool sameVerb(const QString& verb, const char* name)
{
    return verb.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isDeleteVerb(const QString& verb)
{
    return sameVerb(verb, "delete") || sameVerb(verb, "deletepermanently");
}

bool refusedWhenReadOnly(const QString& verb)
{
    return isDeleteVerb(verb) || sameVerb(verb, "cut") || sameVerb(verb, "paste");
}

QStringList existingPaths(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths)
        if (PathExists(path))
            result << path;
    return result;
}

int queryMenu(ContextMenu& menu, std::vector<ContextMenuEntry>& entries, int position, int first, int last,
              std::uint32_t flags)
{
    int used = 0;
    try {
        return menu.queryContextMenu(entries, position, first, last, flags, used);
    } catch (const std::exception&) {
        return EFAULT;
    }
}


namespace {

// Runs when a command ends, on every path out of it.
struct EmptyMultiObjects {
    QStringList& list;
    ~EmptyMultiObjects() { list.clear(); }
};

}  // namespace

QStringList TShellBrowser::commandPaths()
{
    QStringList paths;
    if (m_multiObjects.isEmpty()) {
        const QString path = Folder() + ObjectName();
        if (!path.isEmpty())
            paths << path;
        return paths;
    }
    // Names are relative to the bound folder; handlers and the delete check
    // need whole paths.
    for (const QString& entry : std::as_const(m_multiObjects))
        paths << (IsAbsolutePath(entry) ? entry : Folder() + entry);
    return paths;
}

bool TShellBrowser::allowedByBeforeShellCommand(const QString& verb, const QStringList& paths)
{
    if (!OnBeforeShellCommand)
        return true;
    const TZavPathList list(paths);
    bool allowed = true;
    OnBeforeShellCommand(this, verb, list, allowed);
    return allowed;
}

bool TShellBrowser::noteDeleted(const QStringList& existedBefore)
{
    // A target that was gone before the verb ran was not deleted by it.
    m_deletedPaths.clear();
    for (const QString& path : existedBefore)
        if (!PathExists(path))
            m_deletedPaths << path;
    return !m_deletedPaths.isEmpty();
}

bool TShellBrowser::InvokeVerb(const QString& verb)
{
    m_deletedPaths.clear();
    m_commandOutcome = {};
    const EmptyMultiObjects done{m_multiObjects};

    bool execute = true;
    if (OnContextMenuSelect)
        OnContextMenuSelect(this, verb, execute);
    if (!execute || !m_folder)
        return false;
    const QString name = verb.isEmpty() ? QStringLiteral("default") : verb;
    const bool deleting = isDeleteVerb(name);
    if (deleting && m_multiObjects.isEmpty() && Attributes(SFGAO_CANDELETE) == 0)
        return false;

    const WaitCursor wait;
    const QStringList paths = commandPaths();
    if (!m_multiObjects.isEmpty() && sameVerb(name, "default"))
        return !OpenEach(paths).isEmpty();

    const auto menu = queryInterface<ContextMenu>(UIObjectOf(IID_IContextMenu));
    if (!menu || !allowedByBeforeShellCommand(name, paths))
        return false;
    const QStringList existedBefore = deleting ? existingPaths(paths) : QStringList();

    InvokeCommandInfo info;
    info.owner = OwnerWindow(true);
    info.directory = Folder();
    int error = 0;
    if (sameVerb(name, "default")) {
        std::vector<ContextMenuEntry> entries;
        error = queryMenu(*menu, entries, 0, 1, 0x7FFF, CMF_DEFAULTONLY);
        if (!error) {
            const auto found = std::find_if(entries.begin(), entries.end(),
                                            [](const ContextMenuEntry& entry) { return entry.isDefault; });
            if (found == entries.end()) {
                error = EINVAL;
            } else {
                info.commandOffset = found->commandId - 1;
                error = menu->invokeCommand(info, &m_commandOutcome);
            }
        }
    } else if (sameVerb(name, "rename") && OnRename) {
        OnRename(this);
    } else if (sameVerb(name, "rename")) {
        // Without a handler the shell's verb names the object to edit in
        // CommandOutcome; renaming in place is the owner's business.
        info.verb = name;
        error = menu->invokeCommand(info, &m_commandOutcome);
    } else {
        std::vector<ContextMenuEntry> entries;
        error = queryMenu(*menu, entries, 0, 1, 0x7FFF, CMF_EXPLORE | CMF_EXTENDEDVERBS);
        if (!error) {
            info.verb = name;
            info.flags = CMF_EXPLORE | CMF_EXTENDEDVERBS;
            error = menu->invokeCommand(info, &m_commandOutcome);
        }
    }
    if (error)
        return false;
    return !deleting || noteDeleted(existedBefore);
}

bool TShellBrowser::Rename(QString& name)
{
    const WaitCursor wait;
    int error = EINVAL;
    if (m_folder && m_objectList) {
        IdListPtr renamed;
        error = m_folder->setNameOf(m_objectList, name, 0x20, &renamed);
        if (error == 0 && renamed)
            SetObjectIDList(renamed.get());
    }
    name = m_folder ? DisplayName(true) : QString();
    m_renameError = error;
    return error == 0;
}

bool TShellBrowser::QueryBackgroundMenu()
{
    const auto source = queryInterface<ShellBackgroundMenuSource>(m_folder);
    RefPtr<ContextMenu> menu;
    if (!source || source->backgroundMenu(OwnerWindow(false), menu) != 0 || !menu)
        return false;
    std::vector<ContextMenuEntry> entries;
    return queryMenu(*menu, entries, 0, 1, 255, CMF_EXPLORE) == 0;
}

QStringList TShellBrowser::OpenEach(const QStringList& paths)
{
    QStringList opened;
    for (const QString& path : paths) {
        // Each path may lie in another folder: a browser of its own binds it.
        TShellBrowser each(parent());
        each.SetShowErrorMessages(m_showErrorMessages);
        each.SetAnswersOnSlowVolumes(m_slowVolumeAnswers);
        try {
            each.SetObjectName(path);
        } catch (const EShellBrowserError&) {
            // A path that names nothing (any more) is not opened; the others still are.
            continue;
        }
        // A folder's default verb asks its owner to enter it, which a
        // browser made for one call cannot do: it was not opened.
        if (each.InvokeVerb(QStringLiteral("default"))
            && each.CommandOutcome().request == ContextMenuRequest::None)
            opened << path;
    }
    return opened;
}

}  // namespace shell
