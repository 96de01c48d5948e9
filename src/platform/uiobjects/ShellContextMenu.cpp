/*
 * Builds and runs the context menu of a selection of file-system objects. verbs lists the entries
 * at fixed offsets, with enabled states taken from the targets' attributes and folder permissions,
 * and runVerb maps a chosen offset back to its action. The document's applications and print
 * action are looked up once and cached, so an offset handed out by verbs still names the same
 * application when runVerb runs. print relies on verbs having fetched the print action first. Two
 * free functions make symbolic links and announce each new link.
 */
#include "platform/uiobjects/ShellContextMenu.h"

#include "platform/base/UniqueName.h"
#include "platform/changes/ChangeService.h"
#include "platform/fileops/FileOperationJournal.h"
#include "platform/fileops/FileOperationRunner.h"
#include "platform/filetypes/FileTypes.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "platform/uiobjects/ClipboardTransfer.h"
#include "platform/uiobjects/DocumentLauncher.h"
#include "platform/uiobjects/NewFileTemplates.h"
#include "platform/uiobjects/ShellDataObject.h"
#include "platform/uiobjects/ShellWindows.h"

#include <cerrno>
#include <climits>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

MenuVerb makeVerb(int offset, const char* verb, const char* caption, const char* help)
{
    MenuVerb result;
    result.offset = offset;
    result.verb = QString::fromLatin1(verb);
    result.caption = QString::fromUtf8(caption);
    result.helpText = QString::fromUtf8(help);
    return result;
}

}  // namespace

int createLinkBeside(const QByteArray& path, QByteArray* linkPath)
{
    const QByteArray name = posix::lastComponent(path);
    const QByteArray dir = posix::parentPath(path);
    if (name.isEmpty() || name == "/")
        return EINVAL;
    posix::Fd fd = posix::openDirectory(dir);
    if (!fd)
        return errno;
    QByteArray linkName;
    const int error = makeUnderFreeName(
        "Link to " + name,
        [&](const QByteArray& candidate) {
            // The link's content is only the bare name, which resolves against the folder holding
            // both link and object; symlinkat fails with EEXIST rather than replacing an existing
            // entry.
            return ::symlinkat(name.constData(), fd.get(), candidate.constData()) == 0 ? 0 : errno;
        },
        linkName);
    if (error)
        return error;
    const QByteArray made = posix::joinPath(dir, linkName);
    if (linkPath)
        *linkPath = made;
    // Watchers are told about the link by its decoded path, and only once it exists.
    announceChange(shcne::CREATE, decodeFileName(made));
    return 0;
}

int createLinkIn(const QByteArray& folder, const QByteArray& target, QByteArray* linkPath)
{
    const QByteArray name = posix::lastComponent(target);
    // The target must be absolute, because a relative content would be resolved against `folder`
    // instead.
    if (!target.startsWith('/') || name.isEmpty() || name == "/")
        return EINVAL;
    posix::Fd fd = posix::openDirectory(folder);
    if (!fd)
        return errno;
    QByteArray stem, extension;
    splitFileName(name, stem, extension);
    QByteArray linkName;
    // Names are built from the target's own stem and extension, so a link to "/a/photo.jpg" uses
    // "photo" and ".jpg".
    const int error = firstFreeName(stem, extension, 1,
                                    [&](const QByteArray& candidate) {
                                        return ::symlinkat(target.constData(), fd.get(), candidate.constData()) == 0
                                                   ? 0
                                                   : errno;
                                    },
                                    linkName);
    if (error)
        return error;
    const QByteArray made = posix::joinPath(folder, linkName);
    if (linkPath)
        *linkPath = made;
    announceChange(shcne::CREATE, decodeFileName(made));
    return 0;
}

ShellContextMenu::ShellContextMenu(UIObjectTargets targets) : m_targets(std::move(targets)) {}

// True only for a non-empty selection where every target carries all bits of `attribute`; with
// needPath each target also needs a raw path, so an object outside the file system disables the
// verb.
bool ShellContextMenu::all(std::uint32_t attribute, bool needPath) const
{
    if (m_targets.empty())
        return false;
    for (const UIObjectTarget& target : m_targets)
        if ((target.attributes & attribute) != attribute || (needPath && target.path.isEmpty()))
            return false;
    return true;
}

std::vector<MenuVerb> ShellContextMenu::verbs(std::uint32_t flags)
{
    using namespace verboffset;
    const bool single = m_targets.size() == 1;
    const bool oneFolder = single && m_targets.front().isFolder() && !m_targets.front().path.isEmpty();
    std::vector<MenuVerb> list;

    MenuVerb open = makeVerb(Open, "open", "Open",
                             oneFolder ? "Opens the folder." : "Opens the selected items with their application.");
    open.isDefault = true;
    list.push_back(open);

    // Open-with entries appear only for a single document with a path. At most OpenWithLimit
    // applications are listed, each at OpenWithFirst plus its index, so the third application gets
    // OpenWithFirst + 2.
    if (singleDocument()) {
        const QString openWith = QStringLiteral("Open With");
        const std::vector<Application>& apps = applications();
        for (std::size_t i = 0; i < apps.size() && int(i) < OpenWithLimit; ++i) {
            const Application& app = apps[i];
            MenuVerb verb;
            verb.offset = OpenWithFirst + int(i);
            verb.verb = QStringLiteral("openwith:") + app.id;
            verb.caption = app.isDefault ? QStringLiteral("%1 (default)").arg(app.name) : app.name;
            verb.helpText = QStringLiteral("Opens the document with %1.").arg(app.name);
            verb.submenu = openWith;
            list.push_back(verb);
        }
        // The chooser entry appears only when shellWindows() returns something, and it gets a
        // separator only when applications are listed above it.
        if (shellWindows()) {
            MenuVerb other = makeVerb(OpenWithOther, "openwithother", "Other Application…",
                                      "Chooses any installed application to open the document with.");
            other.submenu = openWith;
            other.separatorBefore = !apps.empty();
            list.push_back(other);
        }
        // Fetched once: with the first application's id only when that application is the type's
        // default, otherwise with an empty id. Print is offered only when the result is non-empty.
        if (!m_printAction)
            m_printAction = printActionOf(apps.empty() || !apps.front().isDefault ? QString() : apps.front().id);
        if (!m_printAction->isEmpty())
            list.push_back(makeVerb(Print, "print", "Print", "Prints the document with its application."));
    }

    MenuVerb cut = makeVerb(Cut, "cut", "Cut", "Prepares the selected items to be moved with Paste.");
    cut.separatorBefore = true;
    cut.enabled = all(SFGAO_CANMOVE);
    list.push_back(cut);
    MenuVerb copy = makeVerb(Copy, "copy", "Copy", "Prepares the selected items to be copied with Paste.");
    copy.enabled = all(SFGAO_CANCOPY);
    list.push_back(copy);
    if (oneFolder) {
        MenuVerb paste = makeVerb(Paste, "paste", "Paste", "Puts the items of the clipboard into this folder.");
        // Paste needs files on the clipboard and both write and search permission on the folder,
        // because new entries are made inside it.
        paste.enabled = clipboardHasFiles() && posix::accessPath(m_targets.front().path, W_OK | X_OK);
        list.push_back(paste);
    }

    // A link is made beside its object, so the object's folder must be writable.
    bool linkable = all(SFGAO_CANLINK);
    // One parent folder without write or search permission disables Make Link for the whole
    // selection.
    for (const UIObjectTarget& target : m_targets)
        linkable = linkable && posix::accessPath(posix::parentPath(target.path), W_OK | X_OK);
    MenuVerb link = makeVerb(Link, "link", "Make Link", "Makes a symbolic link to each selected item beside it.");
    link.separatorBefore = true;
    link.enabled = linkable;
    list.push_back(link);
    MenuVerb trash = makeVerb(Delete, "delete", "Move to Trash", "Moves the selected items to the Trash.");
    trash.enabled = all(SFGAO_CANDELETE);
    list.push_back(trash);
    if (flags & CMF_EXTENDEDVERBS) {
        MenuVerb permanent = makeVerb(DeletePermanently, "deletepermanently", "Delete Permanently",
                                      "Deletes the selected items at once, without the Trash.");
        permanent.enabled = all(SFGAO_CANDELETE);
        list.push_back(permanent);
    }
    if (flags & CMF_CANRENAME) {
        MenuVerb rename = makeVerb(Rename, "rename", "Rename…", "Renames the selected item.");
        // Rename needs exactly one target but no raw path, so all() is called with needPath false.
        rename.enabled = single && all(SFGAO_CANRENAME, false);
        list.push_back(rename);
    }
    MenuVerb properties = makeVerb(Properties, "properties", "Properties", "Shows the properties of the selected items.");
    properties.separatorBefore = true;
    list.push_back(properties);
    return list;
}

int ShellContextMenu::runVerb(const MenuVerb& verb, const InvokeCommandInfo& info, ContextMenuOutcome& outcome)
{
    using namespace verboffset;
    switch (verb.offset) {
    case Open:
        return open(outcome);
    case Print:
        return print(info.owner);
    case OpenWithOther:
        if (const std::shared_ptr<ShellWindows> windows = shellWindows())
            windows->chooseApplication(info.owner, m_targets.front().path);
        return 0;
    case Cut:
    case Copy:
        return putOnClipboard(*dataObjectOf(m_targets), verb.offset == Cut);
    case Paste:
        return pasteFromClipboard(info.owner, m_targets.front().path);
    case Link:
        return linkTargets(info.owner);
    case Delete:
    case DeletePermanently:
        return deleteTargets(info.owner, verb.offset == Delete);
    case Rename:
        // The rename is not done here; the caller is asked to start it on the target's parsing
        // name.
        outcome.request = ContextMenuRequest::StartRename;
        outcome.paths << m_targets.front().parsingName;
        return 0;
    case Properties:
    {
        QStringList paths;
        for (const UIObjectTarget& target : m_targets)
            paths << target.parsingName;
        return showPropertiesOf(info.owner, paths, outcome);
    }
    default:
        // The offset is checked against the cached application list, so an offset outside it gives
        // EINVAL instead of indexing past the end.
        if (verb.offset >= OpenWithFirst && verb.offset - OpenWithFirst < int(applications().size()))
            return openWith(applications()[std::size_t(verb.offset - OpenWithFirst)], info.owner);
        return EINVAL;
    }
}

const UIObjectTarget* ShellContextMenu::singleDocument() const
{
    // Folders, selections of more or fewer than one object, and objects without a raw path all
    // give nullptr.
    if (m_targets.size() != 1 || m_targets.front().isFolder() || m_targets.front().path.isEmpty())
        return nullptr;
    return &m_targets.front();
}

const std::vector<Application>& ShellContextMenu::applications()
{
    if (!m_applications) {
        // By name only: typing by content would read the file, and the
        // menu must come up at once on a slow volume too.
        const UIObjectTarget* document = singleDocument();
        // With no single document an empty list is cached, so later calls return it without
        // looking again.
        m_applications = document ? applicationsForType(FileTypes::ofName(decodeFileName(document->path)).mimeName)
                                  : std::vector<Application>();
    }
    return *m_applications;
}

int ShellContextMenu::openWith(const Application& application, QWidget* owner)
{
    QString message;
    // On failure, the message returned by the launcher is reported through the owner window.
    const int error = documentLauncher()->openWith(application.id, m_targets.front().path, &message);
    if (error)
        reportVerbFailure(owner, message);
    return error;
}

int ShellContextMenu::print(QWidget* owner)
{
    // Without a print action from verbs, or without applications, printing fails with EINVAL.
    // Otherwise the front application, whose id was used to find the action, runs it.
    if (!m_printAction || m_printAction->isEmpty() || applications().empty())
        return EINVAL;
    QString message;
    const int error =
        documentLauncher()->runAction(applications().front().id, *m_printAction, m_targets.front().path, &message);
    if (error)
        reportVerbFailure(owner, message);
    return error;
}

int ShellContextMenu::open(ContextMenuOutcome& outcome)
{
    // Folders are the caller's to enter; documents go to their application.
    int firstError = 0;
    for (const UIObjectTarget& target : m_targets) {
        if (target.isFolder()) {
            outcome.request = ContextMenuRequest::EnterFolder;
            outcome.paths << target.parsingName;
            continue;
        }
        // A target without a raw path counts as ENOENT. The loop goes on after failures and
        // returns only the first error. For two folders, both parsing names go into outcome.paths
        // under one EnterFolder request.
        const int error = target.path.isEmpty() ? ENOENT : documentLauncher()->open(target.path);
        if (error && !firstError)
            firstError = error;
    }
    return firstError;
}

int ShellContextMenu::deleteTargets(QWidget* owner, bool toTrash)
{
    FileOperationRequest request;
    request.kind = FileOperationKind::Delete;
    request.flags.toTrash = toTrash;
    request.flags.literalNames = true;
    for (const UIObjectTarget& target : m_targets)
        request.sources << decodeFileName(target.path);
    // The work goes on in the background: its questions and the job
    // tracker say how it went. A runner that finished at once still
    // answers with the outcome.
    auto outcome = std::make_shared<int>(0);
    // The result lives in a shared_ptr so the callback may still run after this returns, in which
    // case the caller has already seen 0. An aborted run that reports 0 becomes ECANCELED.
    startFileOperation(owner, request, [outcome](const FileOperationResult& result) {
        *outcome = result.resultCode == 0 && result.aborted ? ECANCELED : result.resultCode;
    });
    return *outcome;
}

int ShellContextMenu::linkTargets(QWidget* owner)
{
    int firstError = 0;
    QStringList links;
    for (const UIObjectTarget& target : m_targets) {
        QByteArray made;
        // Each target is linked on its own; a failure does not stop the rest, and only the links
        // that were made go to the journal under "Link".
        const int error = createLinkBeside(target.path, &made);
        if (error && !firstError)
            firstError = error;
        if (!error)
            links << decodeFileName(made);
    }
    fileOperationJournal().created(owner, QStringLiteral("Link"), links);
    return firstError;
}

}  // namespace platform
