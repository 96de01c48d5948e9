// The shell tree's keys, in-place rename, paste reports and drag and drop
// with a shell list, on temporary folders with the real file-operation
// runner (moves and copies really happen; deletes go to the test's own
// trash).
#include "controls/list/ShellList.h"
#include "controls/tree/ShellTree.h"
#include "framework/DragAutoScroll.h"
#include "framework/ErrorBox.h"
#include "framework/MessageDialog.h"
#include "platform/fileops/FileOperationRunner.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"
#include "ShellEngineTest.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontMetrics>
#include <QMenu>
#include <QTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace controls;
using namespace shell;

namespace {

// The longest wait for any asynchronous refresh or rename checked below.
constexpr int kTimeoutMs = 5000;

// Paths go through platform::encodeFileName, so the POSIX calls see the same bytes the shell code
// uses, including names decoded from invalid byte sequences.
QByteArray raw(const QString& path) { return platform::encodeFileName(path); }

// Uses lstat, so a symbolic link is not followed, and a link whose target is gone still counts as
// existing.
bool exists(const QString& path)
{
    struct stat facts {};
    return ::lstat(raw(path).constData(), &facts) == 0;
}

// Creates or truncates the file and writes all of the data in one write; the ASSERT ends only this
// helper, not the calling test.
void createRaw(const QString& path, const QByteArray& data)
{
    const int fd = ::open(raw(path).constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
    ::close(fd);
}

// Returns "<missing>" when the file cannot be opened, so a content check fails with a readable
// value and not an empty array.
QByteArray readRaw(const QString& path)
{
    QByteArray data;
    const int fd = ::open(raw(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        data.append(buffer, n);
    ::close(fd);
    return data;
}

// One OnOperation report, as recorded by the fixture: the operation bits, the files and the
// destination.
struct Operation {
    TZavShellOperations operations = 0;
    QStringList files;
    QString destination;
};

}  // namespace

class ShellTreeCommandsTest : public ShellEngineTest {
protected:
    void SetUp() override
    {
        ShellEngineTest::SetUp();
        // The previous runner is kept here and put back in TearDown.
        m_previousRunner = platform::setFileOperationRunner(nullptr);
        // Error messages are collected into errors instead of being shown, so tests can check that
        // none appeared.
        m_previousPresenter = framework::setErrorPresenter([this](const QString& text) { errors << text; });
        shellTree = std::make_unique<TZavShellTree>();
        // All work the tree hands out is dropped, so none of it runs.
        shellTree->WorkSink = [](work::WorkItemPtr) {};
        shellTree->resize(300, 400);
        // Each operation the tree reports is appended, in order, for the tests to inspect.
        shellTree->OnOperation = [this](TZavShellTree*, TZavShellOperations ops, const QStringList& files,
                                        const QString& destination) { operations.push_back({ops, files, destination}); };
    }
    void TearDown() override
    {
        // Tree and list go first, while the runner and presenter they may use are still the test's
        // own.
        shellTree.reset();
        list.reset();
        framework::setErrorPresenter(m_previousPresenter);
        platform::setFileOperationRunner(m_previousRunner);
        ShellEngineTest::TearDown();
    }
    void show(const QString& root)
    {
        shellTree->SetRootedAtFileSystemFolder(root);
        shellTree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shellTree.get()));
    }
    // Searches only the children already loaded; returns null for a null parent or when no child
    // has that text.
    TZavShellTreeNode* childNamed(TZavShellTreeNode* parent, const QString& text) const
    {
        for (int i = 0; parent && i < parent->count(); ++i)
            if (parent->Child(i)->text() == text)
                return parent->Child(i);
        return nullptr;
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(shellTree->view(), Qt::Key(key), modifiers);
    }
    // Builds a fresh list on the path with a sink that drops work; the list is never shown.
    TZavShellList& showList(const QString& path)
    {
        list = std::make_unique<TZavShellList>();
        list->WorkSink = [](work::WorkItemPtr) {};
        list->SetPath(path);
        return *list;
    }

    testenv::TempTree tree;
    std::unique_ptr<TZavShellTree> shellTree;
    std::unique_ptr<TZavShellList> list;
    std::vector<Operation> operations;
    QStringList errors;

private:
    std::shared_ptr<platform::FileOperationRunner> m_previousRunner;
    framework::ErrorPresenter m_previousPresenter;
};

TEST_F(ShellTreeCommandsTest, DeleteIsRefusedOnTheRootAndRemovesASubfolder)
{
    tree.createDir("r/doomed/inner");
    show(tree("r"));
    TZavShellTreeNode* root = shellTree->RootNode();
    // After show the root is the selected node, so Delete targets the root and is refused without
    // any report.
    press(Qt::Key_Delete);
    EXPECT_TRUE(exists(tree("r")));
    EXPECT_TRUE(operations.empty());

    shellTree->select(childNamed(root, "doomed"));
    press(Qt::Key_Delete);
    EXPECT_FALSE(exists(tree("r/doomed")));
    ASSERT_EQ(operations.size(), 1u);
    // A delete reports both the delete and the remove bits.
    EXPECT_EQ(operations[0].operations, OperationBit(sopDelete) | OperationBit(sopRemove));
    // The node disappears only after an asynchronous refresh, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !childNamed(root, "doomed"); }, kTimeoutMs));

    // Read-only: nothing.
    tree.createDir("r/safe");
    // A folder created outside the tree still appears as a node; the wait lasts until it does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return childNamed(root, "safe"); }, kTimeoutMs));
    shellTree->select(childNamed(root, "safe"));
    // Read-only is set after the selection, so Delete finds a node but must not act on it.
    shellTree->SetReadOnly(true);
    press(Qt::Key_Delete);
    EXPECT_TRUE(exists(tree("r/safe")));
}

TEST_F(ShellTreeCommandsTest, AltArrowsMoveInTheHistory)
{
    tree.createDir("r/a");
    show(tree("r"));
    // With no earlier entry in the history, the root stays selected.
    press(Qt::Key_Left, Qt::AltModifier);  // nothing earlier: nothing happens
    EXPECT_EQ(shellTree->SelectedNode(), shellTree->RootNode());
    shellTree->select(childNamed(shellTree->RootNode(), "a"));
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(shellTree->SelectedNode(), shellTree->RootNode());
    press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(shellTree->SelectedNode()->text(), "a");
    // The history holds two entries: the root and "a".
    EXPECT_EQ(shellTree->History().Count(), 2);
}

TEST_F(ShellTreeCommandsTest, RenameInPlaceKeepsTheBranchOpenAndRefusalsKeepTheOldName)
{
    tree.createDir("r/b old/child");
    tree.createDir("r/taken");
    tree.createDir("r/c");
    show(tree("r"));
    TZavShellTreeNode* root = shellTree->RootNode();
    TZavShellTreeNode* node = childNamed(root, "b old");
    shellTree->expand(node);
    shellTree->select(node);
    QStringList told;
    // Every message is recorded and answered with OK; the previous presenter is restored at the
    // end of the test.
    const auto previous = framework::setMessagePresenter([&](const framework::MessageRequest& request) {
        told << request.text;
        return framework::mbOK;
    });

    // Starts an edit with F2, types the name and confirms it; a refused name is then cancelled
    // with Escape, so each call ends with no edit open.
    auto editTo = [&](const QString& text) {
        press(Qt::Key_F2);
        // The editor of an earlier edit may still wait to be deleted.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor && shellTree->isEditing());
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // A refused name is explained and stays in the editor until Escape.
        if (QTest::qWaitFor([&] { return !told.isEmpty() || !shellTree->isEditing(); }, kTimeoutMs)
            && shellTree->isEditing()) {
            EXPECT_EQ(editor->text(), text);
            QTest::keyClick(editor, Qt::Key_Escape);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shellTree->isEditing(); }, kTimeoutMs));
    };
    // "taken" already exists as a sibling, so the rename is refused.
    editTo("taken");
    EXPECT_EQ(told, QStringList{"A file named \"taken\" already exists in this folder."});
    EXPECT_EQ(node->text(), "b old");
    EXPECT_TRUE(exists(tree("r/b old")));
    EXPECT_TRUE(operations.empty());
    told.clear();

    // The name contains a byte that is not valid UTF-8, so the rename must keep the exact bytes on
    // disk, which exists() checks through raw.
    const QString odd = platform::decodeFileName(QByteArray("z \xFF new"));
    editTo(odd);
    EXPECT_EQ(node->text(), odd);
    EXPECT_TRUE(exists(tree("r/" + odd + "/child")));
    EXPECT_FALSE(exists(tree("r/b old")));
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].operations, OperationBit(sopRename));
    EXPECT_EQ(operations[0].files, QStringList{tree("r/b old")});
    // The destination may end with '/'; that slash is removed before comparing.
    EXPECT_EQ(operations[0].destination.chopped(operations[0].destination.endsWith('/') ? 1 : 0), tree("r/" + odd));
    // Still open, and sorted into its place after "c".
    EXPECT_TRUE(node->isExpanded());
    EXPECT_TRUE(childNamed(node, "child"));
    // A name starting with "z" sorts after "b old", "c" and "taken", so the node becomes the
    // root's last child.
    EXPECT_EQ(root->child(root->count() - 1), node);
    EXPECT_TRUE(told.isEmpty());
    framework::setMessagePresenter(previous);
}

TEST_F(ShellTreeCommandsTest, CtrlVReportsOnlyAPasteThatRan)
{
    tree.createDir("r/into");
    createRaw(tree("src.txt"), "pasted");
    show(tree("r"));
    shellTree->select(childNamed(shellTree->RootNode(), "into"));

    // Nothing on the clipboard: the paste does not run and nothing is reported.
    QGuiApplication::clipboard()->clear();
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(operations.empty());

    // The clipboard takes ownership of the QMimeData given to setMimeData.
    auto* data = new QMimeData;
    data->setData(platform::kUriListMime, TShellBrowser::GetDropFiles({tree("src.txt")}));
    QGuiApplication::clipboard()->setMimeData(data);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(readRaw(tree("r/into/src.txt")), "pasted");
    // A paste that ran produces two reports: copy, paste and add first, then paste and add
    // carrying the source files.
    ASSERT_EQ(operations.size(), 2u);
    EXPECT_EQ(operations[0].operations, OperationBit(sopCopy) | OperationBit(sopPaste) | OperationBit(sopAdd));
    EXPECT_EQ(operations[1].operations, OperationBit(sopPaste) | OperationBit(sopAdd));
    EXPECT_EQ(operations[1].files, QStringList{tree("src.txt")});
}

TEST_F(ShellTreeCommandsTest, DropsBetweenTreeAndListMoveWithoutLoss)
{
    // Besides invalid UTF-8 bytes, the name contains '*' and '?', which must travel as literal
    // characters and not as patterns.
    const QString odd = platform::decodeFileName(QByteArray("r\xE9sum\xE9 *?.txt"));
    tree.createDir("r/dest");
    tree.createDir("r/folder/deep");
    // 200000 bytes in a nested folder, compared in full after the folder has moved.
    createRaw(tree("r/folder/deep/kept.bin"), QByteArray(200000, 'k'));
    tree.createDir("from");
    createRaw(tree("from/" + odd), "odd body");
    createRaw(tree("from/*"), "star");
    createRaw(tree("from/stays.txt"), "stay");
    show(tree("r"));
    TZavShellTreeNode* dest = childNamed(shellTree->RootNode(), "dest");

    // List -> tree node: exactly the two named files move, '*' as a name.
    TZavShellList& source = showList(tree("from"));
    // Selects every row except stays.txt, each as a one-row range.
    source.clearSelection();
    std::vector<framework::RowRange> rows;
    for (int row = 0; row < source.count(); ++row)
        if (source.item(row)->caption() != "stays.txt")
            rows.push_back({row, row});
    source.selectRanges(rows);
    const std::unique_ptr<QMimeData> dragged = source.DragData();
    ASSERT_TRUE(dragged);
    // DropMimeData returns the action actually performed.
    EXPECT_EQ(shellTree->DropMimeData(*dragged, dest, Qt::MoveAction), Qt::MoveAction);
    EXPECT_EQ(readRaw(tree("r/dest/" + odd)), "odd body");
    EXPECT_EQ(readRaw(tree("r/dest/*")), "star");
    EXPECT_FALSE(exists(tree("from/" + odd)));
    EXPECT_FALSE(exists(tree("from/*")));
    EXPECT_EQ(readRaw(tree("from/stays.txt")), "stay");
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].operations, OperationBit(sopMove) | OperationBit(sopDrop));

    // Tree node -> list: the folder moves whole.
    TZavShellTreeNode* folder = childNamed(shellTree->RootNode(), "folder");
    // The root gives no drag data at all.
    EXPECT_FALSE(shellTree->DragData(shellTree->RootNode()));
    const std::unique_ptr<QMimeData> node = shellTree->DragData(folder);
    ASSERT_TRUE(node);
    // A null target drops into the list's own folder, "from".
    EXPECT_EQ(source.DropMimeData(*node, nullptr, Qt::MoveAction), Qt::MoveAction);
    EXPECT_EQ(readRaw(tree("from/folder/deep/kept.bin")), QByteArray(200000, 'k'));
    EXPECT_FALSE(exists(tree("r/folder")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !childNamed(shellTree->RootNode(), "folder"); }, kTimeoutMs));

    // A drop that does nothing reports nothing: a folder into itself.
    operations.clear();
    const std::unique_ptr<QMimeData> self = shellTree->DragData(dest);
    // Moving a folder into itself is refused with IgnoreAction and is not reported.
    EXPECT_EQ(shellTree->DropMimeData(*self, dest, Qt::MoveAction), Qt::IgnoreAction);
    EXPECT_TRUE(operations.empty());
    EXPECT_TRUE(exists(tree("r/dest")));
}

TEST_F(ShellTreeCommandsTest, DraggingANodeReportsTheEffectAndTheRootIsNeverDragged)
{
    tree.createDir("r/moved");
    tree.createDir("elsewhere");
    show(tree("r"));
    // The root is refused before DragLoop is set, and the zero count below shows no drag loop ran
    // for it.
    EXPECT_EQ(shellTree->StartOleDrag(shellTree->RootNode(), false), Qt::IgnoreAction);
    int loops = 0;
    // DragLoop receives the drag data and the allowed effects and returns the effect performed;
    // here it does the move itself with rename.
    shellTree->DragLoop = [&](std::unique_ptr<QMimeData> data, Qt::DropActions effects) {
        ++loops;
        EXPECT_TRUE(effects & Qt::MoveAction);
        // Whoever takes the drop moves it.
        const auto names = platform::readTransferredFiles(*data).paths;
        EXPECT_EQ(names.size(), 1);
        EXPECT_EQ(std::rename(names.value(0).constData(), raw(tree("elsewhere/moved")).constData()), 0);
        return Qt::MoveAction;
    };
    EXPECT_EQ(loops, 0);
    EXPECT_EQ(shellTree->StartOleDrag(childNamed(shellTree->RootNode(), "moved"), false), Qt::MoveAction);
    EXPECT_EQ(loops, 1);
    ASSERT_EQ(operations.size(), 1u);
    // A move by dragging reports the move, drag and remove bits.
    EXPECT_EQ(operations[0].operations, OperationBit(sopMove) | OperationBit(sopDrag) | OperationBit(sopRemove));
    // The former parent was refreshed at once.
    EXPECT_FALSE(childNamed(shellTree->RootNode(), "moved"));
}

TEST_F(ShellTreeCommandsTest, HoveringADragScrollsNearTheEdgeAndOpensTheNodeItRestsOn)
{
    // Sixty folders, f00 to f59, each with a subfolder, so every node can open and the rows
    // overflow the 400-pixel tree.
    for (int i = 0; i < 60; ++i)
        tree.createDir(QStringLiteral("r/f%1/inside").arg(i, 2, 10, QChar('0')));
    createRaw(tree("dragged.txt"), "d");
    show(tree("r"));
    QMimeData data;
    data.setData(platform::kUriListMime, TShellBrowser::GetDropFiles({tree("dragged.txt")}));
    QWidget* viewport = shellTree->view()->viewport();
    // Sends one drag-move event and returns whether the viewport accepted it.
    auto hover = [&](const QPoint& at) {
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        return move.isAccepted();
    };
    // The drag must be accepted on entry before move events are handled.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QScrollBar* bar = shellTree->view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int top = bar->value();
    // Two hovers near the bottom edge, more than kIntervalMs apart, so at least one scroll step
    // falls due between them.
    hover(QPoint(viewport->width() / 2, viewport->height() - 5));
    QTest::qWait(framework::DragAutoScroll::kIntervalMs + 30);
    hover(QPoint(viewport->width() / 2, viewport->height() - 5));
    EXPECT_GT(bar->value(), top);

    // Resting on a closed folder for two seconds opens it.
    const QPoint middle(viewport->width() / 2, viewport->height() / 2);
    // nodeAt takes tree coordinates, so the viewport point is mapped first.
    auto* node = static_cast<TZavShellTreeNode*>(shellTree->nodeAt(viewport->mapTo(shellTree.get(), middle)));
    ASSERT_TRUE(node);
    EXPECT_TRUE(hover(middle));
    EXPECT_TRUE(node->isDropHighlighted());
    EXPECT_FALSE(node->isExpanded());
    // The wait is longer than kAutoExpandMs; the next hover then finds the node due to open.
    QTest::qWait(TZavShellTree::kAutoExpandMs + 100);
    hover(middle);
    EXPECT_TRUE(node->isExpanded());
    // Leaving the viewport clears the drop highlight.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(node->isDropHighlighted());
}

namespace {

// Answers the next popup menu: records the entries it offers (object name,
// else text) and whether they are enabled, then triggers the entry whose
// object name or text is `choose` (none: closes the menu).
struct MenuAnswer {
    QStringList offered;
    QStringList disabled;
    bool shown = false;
    // Call before the menu is shown: the zero-delay timer fires on a later event-loop pass and
    // acts only if a popup is active by then.
    void next(const QString& choose)
    {
        offered.clear();
        disabled.clear();
        shown = false;
        QTimer::singleShot(0, [this, choose] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            shown = true;
            QAction* pick = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                // Shell entries are matched by object name, such as "delete"; application entries
                // fall back to their text.
                const QString name = action->objectName().isEmpty() ? action->text() : action->objectName();
                offered << name;
                if (!action->isEnabled())
                    disabled << name;
                if (name == choose)
                    pick = action;
            }
            if (pick)
                pick->trigger();
            // The menu is closed whether or not an entry was triggered.
            menu->close();
        });
    }
};

}  // namespace

TEST_F(ShellTreeCommandsTest, TheNodeMenuOffersTheShellVerbsAndTheApplicationsItemsAndReportsTheVerb)
{
    tree.createDir("r/folder/inner");
    tree.createDir("r/other");
    show(tree("r"));
    TZavShellTreeNode* folder = childNamed(shellTree->RootNode(), "folder");
    shellTree->select(folder);
    QMenu appMenu;
    int tagged = 0;
    QAction* tag = appMenu.addAction("Tag folder");
    QObject::connect(tag, &QAction::triggered, [&] { ++tagged; });
    // The application's menu is merged with the shell's entries when the node menu is shown.
    shellTree->PopupMenu = &appMenu;
    MenuAnswer menu;

    // The application's own item runs its handler and nothing else.
    menu.next("Tag folder");
    QString verb;
    shellTree->ShowItemContextMenu(shellTree->mapToGlobal(QPoint(20, 20)), verb);
    ASSERT_TRUE(menu.shown);
    for (const char* shellVerb : {"open", "copy", "cut", "delete", "rename", "properties"})
        EXPECT_TRUE(menu.offered.contains(shellVerb)) << shellVerb << " in " << menu.offered.join(',').toStdString();
    EXPECT_TRUE(menu.offered.contains("Tag folder"));
    EXPECT_EQ(tagged, 1);
    // An application item leaves the verb empty; only shell entries set it.
    EXPECT_TRUE(verb.isEmpty()) << verb.toStdString();
    EXPECT_TRUE(exists(tree("r/folder")));
    EXPECT_TRUE(operations.empty());
    // The shell's entries are gone again from the application's menu.
    EXPECT_EQ(appMenu.actions().size(), 1);

    // "rename" opens the node's text for editing.
    menu.next("rename");
    shellTree->ShowItemContextMenu(shellTree->mapToGlobal(QPoint(20, 20)), verb);
    // The chosen shell verb is passed back through the verb argument.
    EXPECT_EQ(verb, "rename");
    EXPECT_TRUE(shellTree->isEditing());
    QTest::keyClick(shellTree->view()->findChild<QLineEdit*>(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shellTree->isEditing(); }, kTimeoutMs));

    // "open" enters the folder: its node opens to show what is inside.
    EXPECT_FALSE(folder->isExpanded());
    menu.next("open");
    shellTree->ShowItemContextMenu(shellTree->mapToGlobal(QPoint(20, 20)), verb);
    EXPECT_EQ(verb, "open");
    EXPECT_TRUE(folder->isExpanded());
    EXPECT_TRUE(childNamed(folder, "inner"));

    // "delete" removes the folder and reports it with the node's folder.
    menu.next("delete");
    shellTree->ShowItemContextMenu(shellTree->mapToGlobal(QPoint(20, 20)), verb);
    EXPECT_EQ(verb, "delete");
    EXPECT_FALSE(exists(tree("r/folder")));
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].operations, OperationBit(sopDelete) | OperationBit(sopRemove));
    ASSERT_EQ(operations[0].files.size(), 1);
    // The reported path may have a trailing slash, so it is cleaned before comparing.
    EXPECT_EQ(QDir::cleanPath(operations[0].files[0]), tree("r/folder"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !childNamed(shellTree->RootNode(), "folder"); }, kTimeoutMs));
}

TEST_F(ShellTreeCommandsTest, AReadOnlyTreesMenuRefusesChangesAndTheMenuKeyShowsIt)
{
    tree.createDir("r/kept");
    show(tree("r"));
    TZavShellTreeNode* kept = childNamed(shellTree->RootNode(), "kept");
    shellTree->select(kept);
    shellTree->SetReadOnly(true);
    MenuAnswer menu;
    // Shift+F10 shows the node's menu; rename is not offered at all, delete
    // and cut run nothing.
    for (const char* refused : {"delete", "cut"}) {
        SCOPED_TRACE(refused);
        menu.next(refused);
        press(Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_TRUE(menu.shown);
        EXPECT_TRUE(menu.offered.contains("open"));
        // "rename" is either missing from the menu or offered disabled.
        EXPECT_TRUE(!menu.offered.contains("rename") || menu.disabled.contains("rename"));
        EXPECT_TRUE(exists(tree("r/kept")));
        // A refused cut also leaves the node unmarked.
        EXPECT_FALSE(kept->isCut());
        EXPECT_TRUE(operations.empty());
    }
}

TEST_F(ShellTreeCommandsTest, WithoutTheShellMenuTheApplicationsMenuShows)
{
    tree.createDir("r/a");
    show(tree("r"));
    shellTree->select(childNamed(shellTree->RootNode(), "a"));
    QMenu appMenu;
    appMenu.addAction("Only mine");
    shellTree->PopupMenu = &appMenu;
    // With the shell menu off, only the application's entries are offered.
    shellTree->ShellContextMenu = false;
    MenuAnswer menu;
    menu.next({});
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), shellTree->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(shellTree->view()->viewport(), &event);
    EXPECT_TRUE(menu.shown);
    EXPECT_EQ(menu.offered, QStringList{"Only mine"});
}

TEST_F(ShellTreeCommandsTest, TheApplicationMayTakeOverTheNodeMenu)
{
    tree.createDir("r/a");
    show(tree("r"));
    shellTree->select(childNamed(shellTree->RootNode(), "a"));
    QPoint asked;
    shellTree->OnContextPopup = [&](QObject* sender, const QPoint& client, bool& handled) {
        EXPECT_EQ(sender, shellTree.get());
        asked = client;
        // Setting handled stops the tree from showing its own menu.
        handled = true;
    };
    MenuAnswer menu;
    menu.next("delete");
    QString verb;
    shellTree->ShowItemContextMenu(shellTree->mapToGlobal(QPoint(12, 34)), verb);
    QCoreApplication::processEvents();
    // The handler gets client coordinates: the global point mapped back to (12,34).
    EXPECT_EQ(asked, QPoint(12, 34));
    EXPECT_FALSE(menu.shown);
    EXPECT_TRUE(verb.isEmpty());
    EXPECT_TRUE(exists(tree("r/a")));
}

TEST_F(ShellTreeCommandsTest, MovingTheMouseOntoAndOffTheTreeIsReported)
{
    tree.createDir("r/a");
    QWidget window;
    window.resize(500, 500);
    shellTree->setParent(&window);
    // Returns the tree to no parent before window, which is declared earlier and so destroyed
    // later, can delete it as a child while unique_ptr also owns it.
    struct GiveBack {
        TZavShellTree* t;
        ~GiveBack() { t->setParent(nullptr); }
    } giveBack{shellTree.get()};
    shellTree->setGeometry(100, 100, 200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    shellTree->SetRootedAtFileSystemFolder(tree("r"));
    QStringList heard;
    shellTree->OnMouseEnter = [&](QObject*) { heard << "enter"; };
    shellTree->OnMouseLeave = [&](QObject*) { heard << "leave"; };
    // The moves go outside, inside twice and outside again; only one enter and one leave are
    // expected.
    QTest::mouseMove(&window, QPoint(20, 20));
    QTest::mouseMove(&window, QPoint(150, 150));
    QTest::mouseMove(&window, QPoint(160, 170));
    QTest::mouseMove(&window, QPoint(450, 450));
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.size() >= 2; }, 2000));
    EXPECT_EQ(heard, (QStringList{"enter", "leave"}));
}

TEST_F(ShellTreeCommandsTest, ADraggedNodeCarriesItsPictureAndText)
{
    tree.createDir("r/moved folder");
    show(tree("r"));
    TZavShellTreeNode* node = childNamed(shellTree->RootNode(), "moved folder");
    ASSERT_TRUE(node);
    QTest::qWait(20);  // drawn once, so the node has its picture
    const DragPicture picture = shellTree->NodeDragPicture(node);
    ASSERT_FALSE(picture.pixmap.isNull());
    const QImage drawn = picture.pixmap.toImage();
    const QImage icon = shellTree->images()->pixmap(node->imageIndex()).toImage();
    ASSERT_FALSE(icon.isNull());
    // The picture is at least as wide as the icon plus the width of the node's text.
    EXPECT_GE(drawn.width(), icon.width() + QFontMetrics(shellTree->font()).horizontalAdvance("moved folder"));
    EXPECT_TRUE(QRect(QPoint(0, 0), drawn.size()).contains(picture.hotSpot));
    // The node's own picture is in it, left of the text: every opaque pixel.
    const QPoint at(4, (drawn.height() - icon.height()) / 2);
    int opaque = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) == 255) {
                ++opaque;
                EXPECT_EQ(drawn.pixel(at + QPoint(x, y)), icon.pixel(x, y)) << x << "," << y;
            }
    EXPECT_GT(opaque, 0);
}
