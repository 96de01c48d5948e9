// Drag and drop of the dialog's list and tree, with the real file-operation
// runner. A drag loop needs a window system, so drags run through the
// controls' DragLoop hook and drops are Qt's drag events sent to the views'
// viewports, as the window system would send them.
#include "dialog/viewbase/VtDragDrop_p.h"
#include "dialog/list/VtShellList.h"
#include "dialog/tree/VtShellTree.h"
#include "dialog/common/VtShellVerbs.h"
#include "platform/fileops/FileOperationRunner.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"
#include "DialogFixture.h"
#include "RecordingLauncher.h"

#include <QAbstractItemView>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QTest>
#include <QTreeView>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

using namespace dialog;

namespace {

// Every drag event offers all three effects, so only the widget decides which one it shows.
constexpr Qt::DropActions kAllEffects = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Paths become the file system's raw bytes, so tests compare names byte for byte and not through
// QString.
QByteArray raw(const QString& path) { return platform::encodeFileName(path); }

// Creates a file from raw path bytes with POSIX calls, so names that are not UTF-8 can be made.
// The test fails if the file cannot be opened or not all bytes are written.
void createRaw(const QByteArray& path, const QByteArray& data)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    EXPECT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
    ::close(fd);
}

QStringList listing(const QString& folder)
{
    // Hidden entries are included and the names sorted, so a listing compares equal to a literal
    // list.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

// Qt's drag events as the window system sends them to a viewport. Each
// answers the action the widget shows (none when it refused).
Qt::DropAction enterAt(QWidget* viewport, const QMimeData& data, const QPoint& at,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // sendEvent delivers at once, so the event's accepted flag and action are final when it
    // returns.
    QDragEnterEvent enter(at, kAllEffects, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(viewport, &enter);
    return enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
}

Qt::DropAction hoverAt(QWidget* viewport, const QMimeData& data, const QPoint& at,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QDragMoveEvent move(at, kAllEffects, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(viewport, &move);
    return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
}

Qt::DropAction dropAt(QWidget* viewport, const QMimeData& data, const QPoint& at,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QDropEvent drop(at, kAllEffects, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(viewport, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

void leave(QWidget* viewport)
{
    // Ends a hover without a drop, so tests can check that the highlight clears.
    QDragLeaveEvent event;
    QCoreApplication::sendEvent(viewport, &event);
}

class DragDropTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The process's own runner: real copies and moves.
        m_previousRunner = platform::setFileOperationRunner(nullptr);
    }
    void TearDown() override
    {
        // The widgets go first, before the runner is restored and the base fixture tears down.
        lists.clear();
        shellTree.reset();
        platform::setFileOperationRunner(m_previousRunner);
        DialogTest::TearDown();
    }
    // The list of a folder; of the desktop for none.
    TVtShellList& showList(const QString& path)
    {
        // Lists are held by unique_ptr, so a returned reference stays valid as the vector grows.
        // It lasts until pop_back or TearDown.
        lists.push_back(std::make_unique<TVtShellList>());
        TVtShellList& list = *lists.back();
        list.resize(600, 400);
        if (path.isEmpty()) {
            const platform::IdListPtr desktop(CopyIdList(nullptr));
            list.Folder().SetIdList(desktop.get());
        } else {
            list.Folder().SetPath(path);
        }
        list.show();
        // Waiting for the window to be exposed makes item rectangles and the viewport size real
        // before any point is computed from them.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        return list;
    }
    static framework::ListItem* itemNamed(const TVtShellList& list, const QString& caption)
    {
        for (int row = 0; row < list.count(); ++row)
            if (list.item(row)->caption() == caption)
                return list.item(row);
        return nullptr;
    }
    static void selectOnly(TVtShellList& list, const QStringList& captions)
    {
        list.clearSelection();
        for (const QString& caption : captions) {
            framework::ListItem* it = itemNamed(list, caption);
            ASSERT_TRUE(it) << caption.toStdString();
            list.selectRanges({{it->index(), it->index()}}, false);
        }
    }
    static QWidget* viewportOf(const TVtShellList& list) { return list.currentView()->viewport(); }
    static QPoint pointOf(const TVtShellList& list, const QString& caption)
    {
        framework::ListItem* it = itemNamed(list, caption);
        EXPECT_TRUE(it) << caption.toStdString();
        // The item's centre is mapped from list coordinates into the viewport, where mouse and
        // drag events are sent.
        return it ? viewportOf(list)->mapFrom(&list, list.itemRect(it).center()) : QPoint();
    }
    // A point of the list's background, below its few items.
    static QPoint emptyPointOf(const TVtShellList& list)
    {
        QWidget* viewport = viewportOf(list);
        // The point is 40 pixels above the viewport's bottom edge; the EXPECT confirms that no
        // item lies there.
        const QPoint at(viewport->width() / 2, viewport->height() - 40);
        EXPECT_FALSE(list.currentView()->indexAt(at).isValid());
        return at;
    }

    std::vector<std::unique_ptr<TVtShellList>> lists;
    std::unique_ptr<TVtShellTree> shellTree;

private:
    std::shared_ptr<platform::FileOperationRunner> m_previousRunner;
};

}  // namespace

TEST_F(DragDropTest, ADragOfTwoFilesCarriesTheirWholeNames)
{
    // Paths past 260 bytes, one name in UTF-8 beyond Latin-1, one that is no
    // UTF-8 at all: nothing may be cut or pass through an 8-bit code page.
    const QString folder = tree.createDir(QString(70, 'd') + "/" + QString(70, 'e') + "/" + QString(70, 'f'));
    const QByteArray first = raw(folder) + "/" + QByteArray(120, 'x') + "\xC3\xBC\xE2\x82\xAC name.txt";
    const QByteArray second = raw(folder) + "/caf\xE9 " + QByteArray(150, 'y') + ".bin";
    createRaw(first, "one");
    createRaw(second, "two");
    // The folder part alone is three 70-character names below the temporary tree.
    ASSERT_GT(first.size(), 260);
    TVtShellList& list = showList(folder);
    ASSERT_EQ(list.count(), 2);
    list.selectAll();

    EXPECT_EQ(list.DragEffects(), kAllEffects);
    const std::unique_ptr<QMimeData> data = list.DragData();
    ASSERT_TRUE(data);
    ASSERT_FALSE(data->formats().isEmpty());
    // The shell id list format comes first among the formats offered.
    EXPECT_EQ(data->formats().first(), QString::fromLatin1(platform::kShellIdListMime));

    QSet<QByteArray> uris;
    // Each URI line becomes a local path again; sets make the order of the two files irrelevant.
    for (const QByteArray& line : data->data(platform::kUriListMime).split('\n'))
        if (!line.trimmed().isEmpty())
            uris.insert(platform::localPathOfUri(line.trimmed()));
    EXPECT_EQ(uris, (QSet<QByteArray>{first, second}));

    platform::IdListPtr parent;
    std::vector<platform::IdListPtr> children;
    // The id list format carries the parent folder and each child relative to it. Joining them
    // must give the same raw paths as the URIs.
    ASSERT_TRUE(platform::decodeShellIdListArray(data->data(platform::kShellIdListMime), parent, children));
    EXPECT_TRUE(SameIdList(parent.get(), list.FolderIdList()));
    QSet<QByteArray> named;
    for (const platform::IdListPtr& child : children) {
        const platform::IdListPtr absolute(ConcatIdLists(parent.get(), child.get()));
        named.insert(raw(IdListToPath(absolute.get())));
    }
    EXPECT_EQ(named, (QSet<QByteArray>{first, second}));

    list.clearSelection();
    // With nothing selected, there is no drag data and no effect.
    EXPECT_FALSE(list.DragData());
    EXPECT_EQ(list.DragEffects(), Qt::DropActions());
}

TEST_F(DragDropTest, ADragStartsPastTheDragDistanceFromAnItemOnlyWithTheOption)
{
    tree.createFile("a.txt", "a");
    tree.createFile("b.txt", "b");
    TVtShellList& list = showList(tree.path());
    QWidget* viewport = viewportOf(list);
    int loops = 0;
    int carried = 0;
    // DragLoop stands in for the window system's drag loop. It counts the drags started, checks
    // the list reports Dragging inside one, and records how many files the data carries. Returning
    // IgnoreAction ends the drag without a drop.
    list.DragLoop = [&](std::unique_ptr<QMimeData> data, Qt::DropActions) {
        ++loops;
        EXPECT_TRUE(list.Dragging());
        carried = int(platform::readTransferredFiles(*data).paths.size());
        return Qt::IgnoreAction;
    };
    auto mouse = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // The global position is derived from the viewport point, as a real mouse event would
        // carry it.
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    };
    // Cases move distance + 4 pixels to pass the drag distance, and distance - 1 to stop short of
    // it.
    const int distance = QApplication::startDragDistance();
    struct Case {
        const char* what;
        bool option;
        bool onItem;
        Qt::MouseButton button;
        int moved;
        int loops;
    };
    const Case cases[] = {
        {"left button", true, true, Qt::LeftButton, distance + 4, 1},
        {"right button", true, true, Qt::RightButton, distance + 4, 1},
        {"short of the drag distance", true, true, Qt::LeftButton, distance - 1, 0},
        {"from the background", true, false, Qt::LeftButton, distance + 4, 0},
        {"without sloOleDrag", false, true, Qt::LeftButton, distance + 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only sloOleDrag is toggled per case; the list's other options are kept.
        list.SetOptions(c.option ? list.Options() | sloOleDrag : list.Options() & ~sloOleDrag);
        // Everything is selected again each time, since the last case's press may have changed the
        // selection.
        list.selectAll();
        loops = carried = 0;
        const QPoint from = c.onItem ? pointOf(list, "a.txt") : emptyPointOf(list);
        mouse(QEvent::MouseButtonPress, from, c.button, c.button);
        // The view sees the first small step, as it would of a real hand.
        mouse(QEvent::MouseMove, from + QPoint(1, 0), Qt::NoButton, c.button);
        mouse(QEvent::MouseMove, from + QPoint(c.moved, 0), Qt::NoButton, c.button);
        mouse(QEvent::MouseButtonRelease, from + QPoint(c.moved, 0), c.button, Qt::NoButton);
        EXPECT_EQ(loops, c.loops);
        // Once the loop has returned, or if no drag started, the list is not dragging.
        EXPECT_FALSE(list.Dragging());
        if (c.loops) {
            // The press on a selected item kept the other one for the drag.
            EXPECT_EQ(carried, 2);
        }
    }
}

TEST_F(DragDropTest, ADropGoesIntoTheFolderItemOrTheShownFolderWithTheEffectAsked)
{
    tree.createFile("dest/Sub/kept.txt", "kept");
    tree.createFile("dest/doc.txt", "doc");
    TVtShellList& target = showList(tree("dest"));
    QWidget* viewport = viewportOf(target);
    framework::ListItem* sub = itemNamed(target, "Sub");
    ASSERT_TRUE(sub);

    struct Case {
        const char* what;
        const char* name;
        QString onto;  // caption of the item under the mouse; empty: the background
        Qt::KeyboardModifiers modifiers;
        Qt::DropAction done;
        QString arrives;
    };
    // Without a modifier a drop copies, and Shift moves. A document under the mouse takes no drop,
    // so the shown folder gets it, as it does from the background.
    const Case cases[] = {
        {"copy onto a folder item", "a.txt", "Sub", Qt::NoModifier, Qt::CopyAction, "dest/Sub/a.txt"},
        {"move with Shift", "b.txt", "Sub", Qt::ShiftModifier, Qt::MoveAction, "dest/Sub/b.txt"},
        {"a document takes no drop: the shown folder does", "c.txt", "doc.txt", Qt::NoModifier, Qt::CopyAction,
         "dest/c.txt"},
        {"the background", "d.txt", {}, Qt::ShiftModifier, Qt::MoveAction, "dest/d.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.name);
        // A new source file per case, because a move takes the last one away.
        tree.createFile("src/" + name, c.name);
        TVtShellList& source = showList(tree("src"));
        selectOnly(source, {name});
        const std::unique_ptr<QMimeData> data = source.DragData();
        ASSERT_TRUE(data);
        const QPoint at = c.onto.isEmpty() ? emptyPointOf(target) : pointOf(target, c.onto);

        // Enter, hover and drop must all show the same effect.
        EXPECT_EQ(enterAt(viewport, *data, at, c.modifiers), c.done);
        EXPECT_EQ(hoverAt(viewport, *data, at, c.modifiers), c.done);
        // During the hover, only a folder item under the mouse is highlighted; the drop clears the
        // highlight.
        EXPECT_EQ(sub->isDropHighlighted(), c.onto == "Sub");
        EXPECT_EQ(dropAt(viewport, *data, at, c.modifiers), c.done);
        EXPECT_FALSE(sub->isDropHighlighted());

        // After a move the source is gone; after a copy it stays.
        EXPECT_EQ(QFile::exists(tree("src/" + name)), c.done != Qt::MoveAction);
        QFile arrived(tree(c.arrives));
        // The arrived file holds its own name, which was written as its content.
        ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
        EXPECT_EQ(arrived.readAll(), QByteArray(c.name));
        // The list read its folder again at once, before any change report.
        if (c.onto != "Sub") {
            EXPECT_TRUE(itemNamed(target, name));
        }
        // Destroys this case's source list; the target list, made first, stays.
        lists.pop_back();
    }
    // Sub gains both files dropped onto it, beside the one it already held.
    EXPECT_EQ(listing(tree("dest/Sub")), (QStringList{"a.txt", "b.txt", "kept.txt"}));

    // The home folder cannot be moved (only copied or linked): Shift asks
    // for a move, the objects allow a copy.
    TVtShellList& desktop = showList(QString());
    desktop.clearSelection();
    // The desktop's entry for the home folder is found by path.
    for (int row = 0; row < desktop.count(); ++row)
        if (desktop.ItemData(row) && desktop.ItemData(row)->Path() == QDir::homePath())
            desktop.selectRanges({{row, row}});
    ASSERT_EQ(desktop.selectedCount(), 1);
    const std::unique_ptr<QMimeData> home = desktop.DragData();
    ASSERT_TRUE(home);
    // The home folder's drag allows no move.
    EXPECT_FALSE(desktop.DragEffects() & Qt::MoveAction);
    enterAt(viewport, *home, pointOf(target, "Sub"), Qt::ShiftModifier);
    // Shift asks for a move, but the hover shows Copy, since only copy and link are allowed.
    EXPECT_EQ(hoverAt(viewport, *home, pointOf(target, "Sub"), Qt::ShiftModifier), Qt::CopyAction);
    leave(viewport);
    EXPECT_FALSE(sub->isDropHighlighted());

    // Without sloOleDrop the list takes nothing.
    target.SetOptions(target.Options() & ~sloOleDrop);
    // Clearing sloOleDrop turns off the viewport's acceptDrops, and the enter event is refused.
    EXPECT_FALSE(viewport->acceptDrops());
    EXPECT_EQ(enterAt(viewport, *home, pointOf(target, "Sub")), Qt::IgnoreAction);
}

TEST_F(DragDropTest, ADragBackOntoItsOwnFolderOrOntoItselfIsNoDrop)
{
    tree.createFile("here/a.txt", "a");
    tree.createDir("here/Sub");
    TVtShellList& list = showList(tree("here"));
    QWidget* viewport = viewportOf(list);

    struct Case {
        const char* what;
        QString dragged;
        Qt::MouseButton button;
        QString onto;  // empty: the background
        Qt::DropAction shown;
    };
    // A left drag back onto its own folder shows no effect: onto the background, onto a document
    // (which stands for its folder), or onto itself. A folder dragged onto itself shows none with
    // either button. A right drag onto the background, or any drag onto a folder beside the item,
    // shows Copy.
    const Case cases[] = {
        {"left onto the background", "a.txt", Qt::LeftButton, {}, Qt::IgnoreAction},
        {"left onto itself, a document: its folder", "a.txt", Qt::LeftButton, "a.txt", Qt::IgnoreAction},
        {"a folder onto itself", "Sub", Qt::LeftButton, "Sub", Qt::IgnoreAction},
        {"a folder onto itself, right button", "Sub", Qt::RightButton, "Sub", Qt::IgnoreAction},
        {"right onto the background copies", "a.txt", Qt::RightButton, {}, Qt::CopyAction},
        {"onto a folder beside it", "a.txt", Qt::LeftButton, "Sub", Qt::CopyAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectOnly(list, {c.dragged});
        const QPoint at = c.onto.isEmpty() ? emptyPointOf(list) : pointOf(list, c.onto);
        Qt::DropAction shown = Qt::IgnoreAction;
        list.DragLoop = [&](std::unique_ptr<QMimeData> data, Qt::DropActions) {
            enterAt(viewport, *data, at);
            shown = hoverAt(viewport, *data, at);
            leave(viewport);
            return Qt::IgnoreAction;
        };
        // StartDrag runs the whole drag through DragLoop and returns the action the loop returned.
        list.StartDrag(c.button);
        EXPECT_EQ(shown, c.shown);
    }
    // No case above changed the folder.
    EXPECT_EQ(listing(tree("here")), (QStringList{"Sub", "a.txt"}));

    // A right drop back onto the folder makes a copy beside the original;
    // a change heard during the drag is shown once it ends.
    selectOnly(list, {"a.txt"});
    list.DragLoop = [&](std::unique_ptr<QMimeData> data, Qt::DropActions) {
        // While the drag runs, a file made and a refresh asked for only leave the refresh pending.
        tree.createFile("here/late.txt");
        list.RefreshList();
        EXPECT_TRUE(list.RefreshPending());
        enterAt(viewport, *data, emptyPointOf(list));
        return dropAt(viewport, *data, emptyPointOf(list));
    };
    // A right drop onto the item's own folder copies it beside the original as "a (2).txt".
    EXPECT_EQ(list.StartDrag(Qt::RightButton), Qt::CopyAction);
    EXPECT_EQ(listing(tree("here")), (QStringList{"Sub", "a (2).txt", "a.txt", "late.txt"}));
    // The pending refresh runs when the drag ends, so the late file and the copy both show.
    EXPECT_FALSE(list.RefreshPending());
    EXPECT_TRUE(itemNamed(list, "late.txt"));
    EXPECT_TRUE(itemNamed(list, "a (2).txt"));
}

TEST_F(DragDropTest, TheTreeOpensANodeTheDragRestsOnAndTakesTheDrop)
{
    tree.createDir("base/a/deep");
    tree.createDir("base/b");
    tree.createFile("dragged.txt", "d");
    shellTree = std::make_unique<TVtShellTree>();
    shellTree->resize(300, 300);
    shellTree->BaseFolder().SetPath(tree("base"));
    shellTree->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shellTree.get()));
    TVtShellTreeNode* root = shellTree->RootNode();
    ASSERT_TRUE(root);
    TVtShellTreeNode* a = nullptr;
    for (int i = 0; i < root->count(); ++i)
        if (root->child(i)->text() == "a")
            a = static_cast<TVtShellTreeNode*>(root->child(i));
    ASSERT_TRUE(a);
    // a has a child folder, deep, but starts collapsed.
    ASSERT_TRUE(a->hasChildren());
    ASSERT_FALSE(a->isExpanded());

    // A node's object is dragged; the root never is.
    EXPECT_FALSE(shellTree->DragData(root));
    const std::unique_ptr<QMimeData> node = shellTree->DragData(a);
    ASSERT_TRUE(node);
    EXPECT_EQ(platform::readTransferredFiles(*node).paths, QList<QByteArray>{raw(tree("base/a"))});

    QMimeData data;
    // The data is built by hand with only a URI list ended by CRLF, as a drag from outside the
    // dialog would carry.
    data.setData(platform::kUriListMime, platform::fileUriOf(raw(tree("dragged.txt"))) + "\r\n");
    QWidget* viewport = shellTree->view()->viewport();
    const QPoint at = viewport->mapFrom(shellTree.get(), shellTree->textRect(a).center());
    QElapsedTimer resting;
    resting.start();
    // A file dragged onto folder node a shows Copy.
    EXPECT_EQ(enterAt(viewport, data, at), Qt::CopyAction);
    EXPECT_EQ(hoverAt(viewport, data, at), Qt::CopyAction);
    EXPECT_TRUE(a->isDropHighlighted());
    EXPECT_FALSE(a->isExpanded());
    // No further moves come while the mouse rests: the node opens all the same.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->isExpanded(); }, kTimeoutMs));
    EXPECT_GE(resting.elapsed(), VtDragDropState::kHoverMs);
    // Once open, a shows its one child, deep.
    EXPECT_EQ(a->count(), 1);

    EXPECT_EQ(dropAt(viewport, data, at), Qt::CopyAction);
    EXPECT_FALSE(a->isDropHighlighted());
    QFile arrived(tree("base/a/dragged.txt"));
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    EXPECT_EQ(arrived.readAll(), "d");
    // A copy leaves the original in place.
    EXPECT_TRUE(QFile::exists(tree("dragged.txt")));
}

TEST_F(DragDropTest, AMissingVerbInvokesNothing)
{
    tree.createFile("doc.txt", "doc");
    TVtShellList& list = showList(tree.path());
    selectOnly(list, {"doc.txt"});
    // The recording launcher keeps the documents it is asked to open instead of opening them; the
    // previous launcher is put back at the end.
    const auto launcher = std::make_shared<testenv::RecordingLauncher>();
    const auto previous = platform::setDocumentLauncher(launcher);
    const auto menu = ItemsContextMenu(list.ShellFolder(), {list.SelectedData()->RelIdList()}, nullptr);
    ASSERT_TRUE(menu);
    // The verb at command offset 0 is "open": a lookup that fell back to
    // offset 0 would open the document.
    for (const QString& verb : {QString(), QStringLiteral("no-such-verb"), QStringLiteral("opn")}) {
        SCOPED_TRACE(verb.toStdString());
        EXPECT_FALSE(list.InvokeVerbOnSelection(verb));
        EXPECT_EQ(InvokeVerb(menu, verb, nullptr), EINVAL);
        EXPECT_TRUE(launcher->opened.isEmpty());
    }
    // The lookup ignores case, so "OPEN" finds open, and the launcher gets the document's raw
    // path.
    EXPECT_TRUE(list.InvokeVerbOnSelection(QStringLiteral("OPEN")));
    EXPECT_EQ(launcher->opened, QList<QByteArray>{raw(tree("doc.txt"))});
    // Opening leaves the document where it was.
    EXPECT_TRUE(QFile::exists(tree("doc.txt")));
    platform::setDocumentLauncher(previous);
}
