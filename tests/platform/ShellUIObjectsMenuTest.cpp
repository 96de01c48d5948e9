/*
 * Tests the context menus, info tips and file work that a folder hands out as UI objects. Each
 * test builds files in the fixture's temporary tree and asks a folder, the desktop or the Trash
 * folder for a ContextMenu or QueryInfo over some children. It then checks the verbs offered,
 * their ids and enabled state, and what invoking them does on disk, on the clipboard and in the
 * returned outcome. The helpers below wrap queryContextMenu and invokeCommand, so each case reads
 * as a list of verbs or a single verb name. Verbs that move data share the system clipboard, so a
 * copy or cut must be invoked before the paste that reads it.
 */
#include "ShellUIObjectsFixture.h"

#include "platform/fileops/FileOperationRunner.h"
#include "platform/fileops/Trash.h"
#include "platform/text/DateText.h"
#include "platform/uiobjects/ShellInfoTip.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>

using namespace platform;
using uitest::UIObjectsTest;

namespace {

// The top level: what "Open With" lists depends on the applications
// installed (OpenWithTest installs its own).
QStringList verbsOf(const std::vector<ContextMenuEntry>& entries)
{
    // Only top-level entries count: an entry with a submenu is skipped, and a separator is written
    // as "-", so a joined list reads like "open - cut copy".
    QStringList verbs;
    for (const ContextMenuEntry& entry : entries)
        if (entry.submenu.isEmpty())
            verbs << (entry.separator ? QStringLiteral("-") : entry.verb);
    return verbs;
}

// Appends entries at position -1 with ids first..last and expects success; the count of ids used
// is dropped, so callers that need it call queryContextMenu themselves.
std::vector<ContextMenuEntry> fill(ContextMenu& menu, std::uint32_t flags, int first = 1, int last = 255)
{
    std::vector<ContextMenuEntry> entries;
    int used = 0;
    EXPECT_EQ(menu.queryContextMenu(entries, -1, first, last, flags, used), 0);
    return entries;
}

// Invokes by verb name only, with every other field of InvokeCommandInfo left at its default; the
// optional outcome receives what the menu leaves to its caller, such as entering a folder or
// starting a rename.
int invoke(ContextMenu& menu, const QString& verb, ContextMenuOutcome* outcome = nullptr)
{
    InvokeCommandInfo info;
    info.verb = verb;
    return menu.invokeCommand(info, outcome);
}

// Gives the trash directory of the first trash location, or an empty array when there is none;
// callers assert it is non-empty before building paths on it.
QByteArray homeTrash()
{
    const auto locations = trashLocations();
    return locations.isEmpty() ? QByteArray() : locations.first().trashDir;
}

}  // namespace

// Each row pairs a menu and a flag set with the expected verbs: CMF_EXTENDEDVERBS adds
// deletepermanently, CMF_CANRENAME adds rename, CMF_DEFAULTONLY leaves only open, and only the
// folder menu offers paste.
TEST_F(UIObjectsTest, ContextMenuVerbsFollowTheFlagsAndTheObjects)
{
    tree.createFile("a.txt", "a");
    tree.createDir("sub");
    auto folder = folderAt(root);
    const auto fileMenu = objectOf<ContextMenu>(*folder, {"a.txt"}, IID_IContextMenu);
    const auto folderMenu = objectOf<ContextMenu>(*folder, {"sub"}, IID_IContextMenu);
    const auto bothMenu = objectOf<ContextMenu>(*folder, {"a.txt", "sub"}, IID_IContextMenu);
    ASSERT_TRUE(fileMenu && folderMenu && bothMenu);

    const struct {
        ContextMenu* menu;
        std::uint32_t flags;
        QString verbs;
    } cases[] = {
        {fileMenu.get(), CMF_EXPLORE, "open - cut copy - link delete - properties"},
        {fileMenu.get(), CMF_EXPLORE | CMF_EXTENDEDVERBS, "open - cut copy - link delete deletepermanently - properties"},
        {fileMenu.get(), CMF_EXPLORE | CMF_CANRENAME, "open - cut copy - link delete rename - properties"},
        {fileMenu.get(), CMF_DEFAULTONLY, "open"},
        {folderMenu.get(), CMF_EXPLORE, "open - cut copy paste - link delete - properties"},
        {bothMenu.get(), CMF_EXPLORE | CMF_CANRENAME, "open - cut copy - link delete rename - properties"},
    };
    // The expected string is streamed as the failure message, so a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(verbsOf(fill(*c.menu, c.flags)).join(u' '), c.verbs) << c.verbs.toStdString();

    // Ids are first + a fixed offset per verb; the default is flagged; rename
    // of two objects and paste without files on the clipboard are disabled.
    QGuiApplication::clipboard()->clear();
    // With first set to 100, each commandId minus 100 is the offset that getCommandString maps
    // back to the verb.
    const auto entries = fill(*bothMenu, CMF_CANRENAME, 100, 1000);
    for (const ContextMenuEntry& entry : entries) {
        if (entry.separator)
            continue;
        QString verb;
        EXPECT_EQ(bothMenu->getCommandString(entry.commandId - 100, GCS_VERBW, verb), 0);
        EXPECT_EQ(verb, entry.verb);
        // Only open is marked as the default, and rename is the one disabled verb because two
        // objects are selected.
        EXPECT_EQ(entry.isDefault, entry.verb == QLatin1String("open"));
        EXPECT_EQ(entry.enabled, entry.verb != QLatin1String("rename")) << entry.verb.toStdString();
    }
    // Index 4 of "open - cut copy paste ..." is paste: open is 0, the separator 1, cut 2 and copy
    // 3.
    EXPECT_FALSE(fill(*folderMenu, CMF_EXPLORE)[4].enabled);  // paste
    // CMF_NODEFAULT keeps open as the first entry but clears its default mark.
    EXPECT_FALSE(fill(*fileMenu, CMF_NODEFAULT)[0].isDefault);

    // A narrow id range keeps only the verbs whose offset fits; entries go
    // where they are asked to.
    std::vector<ContextMenuEntry> menu(2);
    int used = 0;
    // The vector holds two blank entries, and the menu is inserted at index 1, between them. The
    // range 10..12 holds three ids, so only open, cut and copy fit. The blank entries join as
    // empty strings, which gives the leading and trailing spaces of " open - cut copy ".
    ASSERT_EQ(fileMenu->queryContextMenu(menu, 1, 10, 12, CMF_EXPLORE, used), 0);
    EXPECT_EQ(verbsOf(menu).join(u' '), " open - cut copy ");
    EXPECT_EQ(used, 3);

    QString help;
    // Offset 5 names the delete verb, as its help text shows.
    EXPECT_EQ(fileMenu->getCommandString(5, GCS_HELPTEXTW, help), 0);
    EXPECT_EQ(help, QStringLiteral("Moves the selected items to the Trash."));
    // Each of these fails: an offset with no verb and an unknown verb name give EINVAL, and a verb
    // disabled for this selection gives EPERM.
    EXPECT_EQ(fileMenu->getCommandString(99, GCS_VERBW, help), EINVAL);
    EXPECT_EQ(invoke(*fileMenu, QStringLiteral("explode")), EINVAL);
    EXPECT_EQ(invoke(*bothMenu, QStringLiteral("rename")), EPERM);
}

// The default verb on a mixed selection hands each document to the fixture's launcher in selection
// order. It reports the folder back as EnterFolder for the caller to navigate.
TEST_F(UIObjectsTest, OpenHandsDocumentsToTheLauncherAndReportsFolders)
{
    const QByteArray script = root + "/run-me.sh";
    uitest::writeRaw(script, "#!/bin/sh\ntouch \"$0.ran\"\n");
    ::chmod(script.constData(), 0755);
    // The name carries a raw Latin-1 byte, which is not valid UTF-8, and it must reach the
    // launcher byte for byte.
    uitest::writeRaw(root + "/caf\xe9.desktop", "[Desktop Entry]\nExec=touch ran\n");
    tree.createDir("sub");
    auto folder = folderAt(root);
    const auto menu = objectOf<ContextMenu>(*folder, {"run-me.sh", "caf\xe9.desktop", "sub"}, IID_IContextMenu);
    ASSERT_TRUE(menu);
    ContextMenuOutcome outcome;
    InvokeCommandInfo info;
    info.commandOffset = 0;  // by offset: the default verb
    EXPECT_EQ(menu->invokeCommand(info, &outcome), 0);
    EXPECT_EQ(launcher->opened, (QList<QByteArray>{script, root + "/caf\xe9.desktop"}));
    EXPECT_EQ(outcome.request, ContextMenuRequest::EnterFolder);
    EXPECT_EQ(outcome.paths, QStringList{tree("sub")});
    EXPECT_FALSE(uitest::exists(script + ".ran"));
}

// The clipboard carries copy and cut between menus of different folders: the copy menu writes it,
// and both a folder's background menu and the menu of the folder item read it.
TEST_F(UIObjectsTest, CopyAndCutPasteThroughTheClipboard)
{
    tree.createFile("from/a.txt", "alpha");
    // The '*' is a literal character of the name; bx.txt would match it as a pattern and must not
    // be copied.
    tree.createFile("from/b*.txt", "star");
    tree.createFile("from/bx.txt", "not selected");
    tree.createDir("to");
    auto from = folderAt(root + "/from");
    auto to = folderAt(root + "/to");
    const auto copyMenu = objectOf<ContextMenu>(*from, {"a.txt", "b*.txt"}, IID_IContextMenu);
    ASSERT_TRUE(copyMenu);
    ASSERT_EQ(invoke(*copyMenu, QStringLiteral("copy")), 0);

    // Paste from the destination's background menu, then again onto the
    // folder item itself: the second copy keeps both.
    RefPtr<ContextMenu> background;
    ASSERT_EQ(queryInterface<ShellBackgroundMenuSource>(to)->backgroundMenu(nullptr, background), 0);
    // Paste is the first background entry, and it is enabled because files are now on the
    // clipboard.
    EXPECT_TRUE(fill(*background, CMF_EXPLORE)[0].enabled);
    ASSERT_EQ(invoke(*background, QStringLiteral("paste")), 0);
    const auto subMenu = objectOf<ContextMenu>(*folderAt(root), {"to"}, IID_IContextMenu);
    ASSERT_EQ(invoke(*subMenu, QStringLiteral("paste")), 0);
    // Pasting the same copy twice keeps both: each clashing name gains " (2)" before its
    // extension, so a.txt becomes "a (2).txt".
    EXPECT_EQ(QDir(tree("to")).entryList(QDir::Files, QDir::Name),
              (QStringList{"a (2).txt", "a.txt", "b* (2).txt", "b*.txt"}));
    EXPECT_EQ(uitest::readAllOf(root + "/to/b*.txt"), "star");
    EXPECT_TRUE(uitest::exists(root + "/from/a.txt"));

    // A cut moves, and the clipboard is emptied so a second paste finds nothing.
    tree.createDir("moved");
    const auto cutMenu = objectOf<ContextMenu>(*from, {"a.txt"}, IID_IContextMenu);
    ASSERT_EQ(invoke(*cutMenu, QStringLiteral("cut")), 0);
    RefPtr<ContextMenu> movedBackground;
    ASSERT_EQ(queryInterface<ShellBackgroundMenuSource>(folderAt(root + "/moved"))->backgroundMenu(nullptr, movedBackground), 0);
    ASSERT_EQ(invoke(*movedBackground, QStringLiteral("paste")), 0);
    EXPECT_FALSE(uitest::exists(root + "/from/a.txt"));
    EXPECT_EQ(uitest::readAllOf(root + "/moved/a.txt"), "alpha");
    // The first paste consumed the cut, so the second finds nothing and returns EPERM.
    EXPECT_EQ(invoke(*movedBackground, QStringLiteral("paste")), EPERM);
}

// delete moves the object into the home trash as a files/ entry plus an info/ .trashinfo record of
// the same name; deletepermanently removes it without a trash entry.
TEST_F(UIObjectsTest, DeleteGoesToTheTrashAndOnlyThePermanentVerbBypassesIt)
{
    tree.createFile("x*.txt", "star");
    tree.createFile("xa.txt", "kept");
    tree.createFile("gone.txt", "g");
    auto folder = folderAt(root);
    const auto menu = objectOf<ContextMenu>(*folder, {"x*.txt"}, IID_IContextMenu);
    ASSERT_EQ(invoke(*menu, QStringLiteral("delete")), 0);
    // The '*' is part of the name: the other file matching it as a mask stays.
    EXPECT_FALSE(uitest::exists(root + "/x*.txt"));
    EXPECT_TRUE(uitest::exists(root + "/xa.txt"));
    const QByteArray trash = homeTrash();
    ASSERT_FALSE(trash.isEmpty());
    EXPECT_EQ(uitest::readAllOf(trash + "/files/x*.txt"), "star");
    EXPECT_TRUE(uitest::exists(trash + "/info/x*.txt.trashinfo"));

    const auto permanent = objectOf<ContextMenu>(*folder, {"gone.txt"}, IID_IContextMenu);
    EXPECT_EQ(invoke(*permanent, QStringLiteral("deletepermanently")), 0);
    EXPECT_FALSE(uitest::exists(root + "/gone.txt"));
    EXPECT_FALSE(uitest::exists(trash + "/files/gone.txt"));
}

// link makes a symbolic link named "Link to <name>" beside the target, and a second one is
// numbered the way a paste clash is.
TEST_F(UIObjectsTest, LinkRenamePropertiesAndNewFolder)
{
    tree.createFile("a.txt", "a");
    auto folder = folderAt(root);
    const auto menu = objectOf<ContextMenu>(*folder, {"a.txt"}, IID_IContextMenu);
    ASSERT_EQ(invoke(*menu, QStringLiteral("link")), 0);
    ASSERT_EQ(invoke(*menu, QStringLiteral("link")), 0);
    EXPECT_EQ(QFile::symLinkTarget(tree("Link to a.txt")), tree("a.txt"));
    EXPECT_EQ(QFile::symLinkTarget(tree("Link to a.txt (2)")), tree("a.txt"));
    // The buffer is zero-filled and readlink may write at most 63 bytes, so the result stays
    // terminated for EXPECT_STREQ.
    char target[64] = {};
    ASSERT_GT(::readlink((root + "/Link to a.txt").constData(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "a.txt");  // relative: survives moving the folder

    ContextMenuOutcome outcome;
    // Verb names match regardless of case. rename changes nothing itself: it asks the caller,
    // through the outcome, to start renaming the listed path.
    EXPECT_EQ(invoke(*menu, QStringLiteral("RENAME"), &outcome), 0);
    EXPECT_EQ(outcome.request, ContextMenuRequest::StartRename);
    EXPECT_EQ(outcome.paths, QStringList{tree("a.txt")});
    EXPECT_EQ(invoke(*menu, QStringLiteral("properties"), &outcome), 0);
    EXPECT_EQ(outcome.request, ContextMenuRequest::ShowProperties);

    RefPtr<ContextMenu> background;
    ASSERT_EQ(queryInterface<ShellBackgroundMenuSource>(folder)->backgroundMenu(nullptr, background), 0);
    EXPECT_EQ(verbsOf(fill(*background, CMF_EXPLORE)).join(u' '), "paste - newfolder - properties");
    // newfolder creates the folder on disk at once and returns it for renaming; the second call
    // picks "New Folder (2)" because the first name is taken.
    for (const char* expected : {"New Folder", "New Folder (2)"}) {
        ASSERT_EQ(invoke(*background, QStringLiteral("newfolder"), &outcome), 0);
        EXPECT_EQ(outcome.request, ContextMenuRequest::StartRename);
        EXPECT_EQ(outcome.paths, QStringList{tree(QString::fromLatin1(expected))});
        EXPECT_TRUE(QFileInfo(tree(QString::fromLatin1(expected))).isDir());
    }
}

// Tips list type, size and modification date; a folder's item count appears only when
// QITIPF_USESLOWTIP allows reading the folder.
TEST_F(UIObjectsTest, InfoTipsOfFilesAndFolders)
{
    const QDateTime modified(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    // 2048 bytes show as "2.00 KB", that is 2048 / 1024 with two decimals, while the one-byte file
    // below shows a plain byte count.
    tree.createFile("doc.txt", QByteArray(2048, 'x'), modified);
    tree.createFile("dir/one");
    tree.createFile("dir/.two");
    uitest::writeRaw(root + "/caf\xe9", "y");
    auto folder = folderAt(root);

    // Each call asks for a fresh QueryInfo; if none comes back the test fails but still gets an
    // empty tip, so later checks report instead of crashing.
    auto tipOf = [&](const QByteArray& name, std::uint32_t flags, int expectedError = 0) {
        const auto info = objectOf<QueryInfo>(*folder, {name}, IID_IQueryInfo);
        QString tip;
        EXPECT_TRUE(info) << name.constData();
        if (info) {
            EXPECT_EQ(info->infoTip(flags, tip), expectedError) << name.constData();
        }
        return tip;
    };
    const QString file = tipOf("doc.txt", QITIPF_DEFAULT);
    EXPECT_TRUE(file.startsWith(QStringLiteral("Type: "))) << file.toStdString();
    EXPECT_TRUE(file.endsWith(QStringLiteral("\nSize: 2.00 KB\nDate modified: ") + dateText(modified)))
        << file.toStdString();
    EXPECT_TRUE(tipOf("caf\xe9", QITIPF_DEFAULT).contains(QStringLiteral("Size: 1 bytes")));

    const QString fast = tipOf("dir", QITIPF_DEFAULT);
    EXPECT_FALSE(fast.contains(QStringLiteral("Size")));
    EXPECT_FALSE(fast.contains(QStringLiteral("Contains")));
    // The count includes the hidden .two, so the slow tip reads "2 items".
    EXPECT_TRUE(tipOf("dir", QITIPF_USESLOWTIP).endsWith(QStringLiteral("\nContains: 2 items")));

    // A tip of an object that vanished after it was listed fails; several
    // objects have no one tip; unknown interfaces are not offered.
    const auto info = objectOf<QueryInfo>(*folder, {"doc.txt"}, IID_IQueryInfo);
    // The QueryInfo is taken before the file is removed, so infoTip must check the disk rather
    // than what was listed.
    ASSERT_TRUE(QFile::remove(tree("doc.txt")));
    QString tip;
    EXPECT_EQ(info->infoTip(0, tip), ENOENT);
    EXPECT_TRUE(tip.isEmpty());
    int error = 0;
    // A QueryInfo over two objects is refused with EINVAL, and an interface the folder does not
    // offer is refused with ENOTSUP.
    EXPECT_FALSE(objectOf<QueryInfo>(*folder, {"caf\xe9", "dir"}, IID_IQueryInfo, &error));
    EXPECT_EQ(error, EINVAL);
    EXPECT_FALSE(objectOf<RefCounted>(*folder, {"dir"}, IID_IExtractImage, &error));
    EXPECT_EQ(error, ENOTSUP);
}

// The Trash folder is reached by parsing kTrashUri through the desktop. Its entries offer undelete
// as the default plus delete, and no deletepermanently even with CMF_EXTENDEDVERBS.
TEST_F(UIObjectsTest, TrashEntriesRestoreOrGoForGood)
{
    tree.createFile("keep.txt", "k");
    tree.createFile("drop.txt", "d");
    auto folder = folderAt(root);
    ASSERT_EQ(invoke(*objectOf<ContextMenu>(*folder, {"keep.txt", "drop.txt"}, IID_IContextMenu),
                     QStringLiteral("delete")), 0);
    const QByteArray trash = homeTrash();

    IdListPtr trashList;
    ASSERT_EQ(desktop->parseDisplayName(QString::fromLatin1(kTrashUri), trashList), 0);
    RefPtr<ShellFolder> trashFolder;
    ASSERT_EQ(desktop->bindToObject(trashList.get(), trashFolder), 0);
    // Trash children are named by their path under the trash files/ directory.
    const QByteArray keepEntry = trash + "/files/keep.txt", dropEntry = trash + "/files/drop.txt";

    const auto menu = objectOf<ContextMenu>(*trashFolder, {keepEntry}, IID_IContextMenu);
    ASSERT_TRUE(menu);
    const auto entries = fill(*menu, CMF_EXPLORE | CMF_EXTENDEDVERBS);
    EXPECT_EQ(verbsOf(entries).join(u' '), "undelete - delete - properties");
    EXPECT_TRUE(entries[0].isDefault);

    const auto tip = objectOf<QueryInfo>(*trashFolder, {keepEntry}, IID_IQueryInfo);
    QString text;
    ASSERT_TRUE(tip);
    ASSERT_EQ(tip->infoTip(0, text), 0);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Original location: ") + tree.path() + QStringLiteral("\nDate deleted: ")))
        << text.toStdString();

    // undelete puts the file back at its original path and removes both the files/ entry and its
    // .trashinfo.
    ASSERT_EQ(invoke(*menu, QStringLiteral("undelete")), 0);
    EXPECT_EQ(uitest::readAllOf(root + "/keep.txt"), "k");
    EXPECT_FALSE(uitest::exists(keepEntry));
    EXPECT_FALSE(uitest::exists(trash + "/info/keep.txt.trashinfo"));

    // delete on a trash entry erases it and its record without restoring it.
    ASSERT_EQ(invoke(*objectOf<ContextMenu>(*trashFolder, {dropEntry}, IID_IContextMenu), QStringLiteral("delete")), 0);
    EXPECT_FALSE(uitest::exists(dropEntry));
    EXPECT_FALSE(uitest::exists(trash + "/info/drop.txt.trashinfo"));
    EXPECT_FALSE(uitest::exists(root + "/drop.txt"));
}

// The desktop builds one menu over absolute id lists from different folders; copy then carries
// both paths, and delete removes each file from its own folder.
TEST_F(UIObjectsTest, TheDesktopMakesOneMenuForObjectsOfSeveralFolders)
{
    tree.createFile("one/a.txt", "a");
    tree.createFile("two/b.txt", "b");
    std::vector<IdListPtr> lists(2);
    ASSERT_EQ(parseAbsolutePath(root + "/one/a.txt", lists[0]), 0);
    ASSERT_EQ(parseAbsolutePath(root + "/two/b.txt", lists[1]), 0);
    RefPtr<RefCounted> object;
    ASSERT_EQ(queryInterface<ShellUIObjectSource>(desktop)->uiObjectOf(nullptr, {lists[0].get(), lists[1].get()},
                                                                       IID_IContextMenu, object),
              0);
    const auto menu = queryInterface<ContextMenu>(object);
    ASSERT_TRUE(menu);
    ASSERT_EQ(invoke(*menu, QStringLiteral("copy")), 0);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(readTransferredFiles(*data).paths, (QList<QByteArray>{root + "/one/a.txt", root + "/two/b.txt"}));
    ASSERT_EQ(invoke(*menu, QStringLiteral("delete")), 0);
    EXPECT_FALSE(uitest::exists(root + "/one/a.txt"));
    EXPECT_FALSE(uitest::exists(root + "/two/b.txt"));
}

// All file work goes through the installed FileOperationRunner; this one records each request and
// reports a cancel, so nothing changes on disk.
TEST_F(UIObjectsTest, FileWorkGoesThroughTheReplaceableRunner)
{
    struct Runner : FileOperationRunner {
        QList<FileOperationRequest> requests;
        FileOperationResult run(QWidget*, const FileOperationRequest& request) override
        {
            requests.append(request);
            FileOperationResult result;
            result.aborted = true;  // the user cancelled in the runner's dialog
            return result;
        }
    };
    const auto runner = std::make_shared<Runner>();
    // The replaced runner is put back before any assertion, so a failing ASSERT cannot leave this
    // runner installed for later tests.
    const auto previous = setFileOperationRunner(runner);
    tree.createFile("a?.txt");
    const auto menu = objectOf<ContextMenu>(*folderAt(root), {"a?.txt"}, IID_IContextMenu);
    const int trashed = invoke(*menu, QStringLiteral("delete"));
    const int erased = invoke(*menu, QStringLiteral("deletepermanently"));
    setFileOperationRunner(previous);

    EXPECT_EQ(trashed, ECANCELED);
    EXPECT_EQ(erased, ECANCELED);
    ASSERT_EQ(runner->requests.size(), 2);
    for (const FileOperationRequest& request : runner->requests) {
        EXPECT_EQ(request.kind, FileOperationKind::Delete);
        EXPECT_EQ(request.sources, QStringList{tree("a?.txt")});
        // literalNames keeps the '?' in "a?.txt" from being read as a pattern.
        EXPECT_TRUE(request.flags.literalNames);
    }
    // The two delete verbs differ only in toTrash: it is set for delete and clear for
    // deletepermanently.
    EXPECT_TRUE(runner->requests[0].flags.toTrash);
    EXPECT_FALSE(runner->requests[1].flags.toTrash);
}
