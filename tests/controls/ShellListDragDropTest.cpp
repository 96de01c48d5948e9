// Drag and drop of the shell list with the real file-operation runner: the
// drag data of one list dropped on another (a real drag loop needs a window
// system, so the drop handling is called with the source's drag data), drops
// onto folder items and the parent-folder item, and drops whose names would
// leave the destination.
#include "ShellListFixture.h"

#include "platform/fileops/FileOperationRunner.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QDir>
#include <QFontMetrics>
#include <QAbstractItemView>
#include <QMimeData>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace controls;
using namespace shell;

namespace {

// Every helper below goes through this codec, so it reaches the same bytes the list uses, whatever
// the name holds.
QByteArray raw(const QString& path) { return platform::encodeFileName(path); }

// O_TRUNC replaces an existing file. An ASSERT in a void helper only returns from the helper, so
// the calling test goes on. A single write compared with the full size shows a short write as a
// failure.
void createRaw(const QString& path, const QByteArray& data)
{
    const int fd = ::open(raw(path).constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
    ::close(fd);
}

// A failed open gives "<missing>", which fails a content comparison readably. The loop reads
// 4096-byte chunks until read returns 0 or -1: the 100000-byte file takes 24 full chunks and one
// of 1696.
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

// lstat does not follow links, so a link counts as present even when its target is not checked.
bool exists(const QString& path)
{
    struct stat facts {};
    return ::lstat(raw(path).constData(), &facts) == 0;
}

// Every name below a folder, relative to it, whatever its bytes.
QStringList listing(const QString& folder)
{
    QStringList names;
    const QDir dir(folder);
    // The Hidden and System flags take in dot files and special entries, so a stray name cannot
    // hide. Sorting makes two listings comparable whatever order the directory returns.
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        names << name;
    names.sort();
    return names;
}

// One OnOperation report as the list gave it: its operation bits, its source files and its
// destination.
struct Operation {
    TZavShellOperations operations = 0;
    QStringList files;
    QString destination;
};

}  // namespace

// The inherited list serves as the drag source. target is a second list that takes the drops, and
// every operation it reports is recorded.
class ShellListDragDropTest : public ShellListTest {
protected:
    void SetUp() override
    {
        ShellListTest::SetUp();
        // The process's own runner: real copies and moves.
        m_previousRunner = platform::setFileOperationRunner(nullptr);
    }
    void TearDown() override
    {
        // The target is destroyed before the runner is restored and before the inherited TearDown,
        // the same order the base uses for its own list.
        target.reset();
        platform::setFileOperationRunner(m_previousRunner);
        ShellListTest::TearDown();
    }
    TZavShellList& showTarget(const QString& path)
    {
        // Each call replaces the earlier target, so no copy mode or read-only state carries over
        // between cases. Its work sink discards items, and unlike show() it does not show the
        // list.
        target = std::make_unique<TZavShellList>();
        target->WorkSink = [](work::WorkItemPtr) {};
        target->resize(600, 400);
        target->SetPath(path);
        // Appends one entry per report; tests check the count to see that an action reported
        // exactly once.
        target->OnOperation = [this](TZavBaseShellListView*, TZavShellOperations ops, const QStringList& files,
                                     const QString& destination) { operations.push_back({ops, files, destination}); };
        return *target;
    }
    // Returns nullptr when no row has the caption, which the qWaitFor predicates below rely on.
    TZavShellListItem* targetItem(const QString& caption) const
    {
        for (int row = 0; row < target->count(); ++row)
            if (target->item(row)->caption() == caption)
                return target->ShellItem(row);
        return nullptr;
    }

    std::unique_ptr<TZavShellList> target;
    std::vector<Operation> operations;

private:
    std::shared_ptr<platform::FileOperationRunner> m_previousRunner;
};

TEST_F(ShellListDragDropTest, MovingBetweenTwoListsLosesNothing)
{
    // The name is made from raw bytes with the same codec raw() uses. Its content is larger than
    // one read buffer.
    const QString odd = platform::decodeFileName(QByteArray("r\xE9sum\xE9 *?.txt"));
    tree.createDir("from");
    createRaw(tree("from/report.txt"), "report body");
    createRaw(tree("from/" + odd), QByteArray(100000, 'x'));
    createRaw(tree("from/stays.txt"), "stay");
    tree.createDir("to");
    TZavShellList& source = show(tree("from"));
    source.clearSelection();
    // Two single-row ranges leave stays.txt unselected, so the test can check that only the
    // selection moves.
    std::vector<framework::RowRange> rows;
    for (const QString& name : {QStringLiteral("report.txt"), odd})
        rows.push_back({itemNamed(name)->index(), itemNamed(name)->index()});
    source.selectRanges(rows);
    // A move drop below would mean nothing if the source did not offer it.
    ASSERT_TRUE(source.DragEffects() & Qt::MoveAction);
    const std::unique_ptr<QMimeData> dragged = source.DragData();
    ASSERT_TRUE(dragged);
    EXPECT_TRUE(dragged->hasFormat(platform::kUriListMime));
    EXPECT_TRUE(dragged->hasFormat(platform::kShellIdListMime));

    TZavShellList& drop = showTarget(tree("to"));
    // A null item drops onto the list's own folder, here "to".
    EXPECT_EQ(drop.DropMimeData(*dragged, nullptr, Qt::MoveAction), Qt::MoveAction);

    EXPECT_EQ(readRaw(tree("to/report.txt")), "report body");
    EXPECT_EQ(readRaw(tree("to/" + odd)), QByteArray(100000, 'x'));
    EXPECT_FALSE(exists(tree("from/report.txt")));
    EXPECT_FALSE(exists(tree("from/" + odd)));
    EXPECT_EQ(readRaw(tree("from/stays.txt")), "stay");
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].operations, OperationBit(sopMove) | OperationBit(sopDrop));
    // Compared as sets because the test does not fix the order of the reported files.
    EXPECT_EQ(QSet<QString>(operations[0].files.begin(), operations[0].files.end()),
              (QSet<QString>{tree("from/report.txt"), tree("from/" + odd)}));
    // Both lists catch up through the changes the runner announced.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !itemNamed("report.txt") && !itemNamed(odd); }, kTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return targetItem("report.txt") && targetItem(odd); }, kTimeoutMs));
}

TEST_F(ShellListDragDropTest, DropsOntoFolderItemsGoIntoThemByTheCopyMode)
{
    tree.createDir("src");
    createRaw(tree("src/a.txt"), "a");
    tree.createDir("dest/Sub");
    TZavShellList& source = show(tree("src"));
    source.selectAll();
    const std::unique_ptr<QMimeData> dragged = source.DragData();
    ASSERT_TRUE(dragged);

    // onto is the caption of the item dropped on, or empty for the list itself. done is the action
    // the drop returns, arrives is where the file must appear, and reported holds the bits.
    struct Case {
        const char* what;
        TZavCopyMode mode;
        Qt::DropAction proposed;
        QString onto;  // caption of the target item
        Qt::DropAction done;
        QString arrives;
        TZavShellOperations reported;
    };
    // First case: a proposed move with cmCopy returns CopyAction and the file lands in dest/Sub.
    // Second: cmLink turns a proposed copy into LinkAction, reported as a drop alone. Third: " ..
    // " targets dest's parent, the tree root, so the file arrives at a.txt there.
    const Case cases[] = {
        {"copy mode turns a move into a copy", cmCopy, Qt::MoveAction, "Sub", Qt::CopyAction, tree("dest/Sub/a.txt"),
         OperationBit(sopCopy) | OperationBit(sopDrop)},
        {"link", cmLink, Qt::CopyAction, {}, Qt::LinkAction, tree("dest/a.txt"), OperationBit(sopDrop)},
        {"parent-folder item", cmCopy, Qt::CopyAction, " .. ", Qt::CopyAction, tree("a.txt"),
         OperationBit(sopCopy) | OperationBit(sopDrop)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TZavShellList& drop = showTarget(tree("dest"));
        // Without this, no " .. " item exists for the third case to find.
        drop.SetShowParentFolder(true);
        drop.SetCopyMode(c.mode);
        operations.clear();
        TZavShellListItem* onto = c.onto.isEmpty() ? nullptr : targetItem(c.onto);
        // This keeps a missing item from turning silently into a drop on dest itself.
        ASSERT_EQ(onto != nullptr, !c.onto.isEmpty());
        EXPECT_EQ(drop.DropMimeData(*dragged, onto, c.proposed), c.done);
        EXPECT_TRUE(exists(c.arrives));
        EXPECT_EQ(readRaw(c.arrives), "a");
        // The source is kept in every case, even the first, where a move was proposed.
        EXPECT_EQ(readRaw(tree("src/a.txt")), "a");
        ASSERT_EQ(operations.size(), 1u);
        EXPECT_EQ(operations[0].operations, c.reported);
        // cleanPath on both sides makes forms that differ only in slashes or dots compare equal.
        // The expected destination is the folder that holds the arriving file.
        EXPECT_EQ(QDir::cleanPath(operations[0].destination), QDir::cleanPath(QFileInfo(c.arrives).path()));
    }

    // A read-only list takes no drop.
    TZavShellList& drop = showTarget(tree("dest"));
    drop.SetReadOnly(true);
    // dest already holds a.txt from the cases above, so a new file b.txt is what shows whether the
    // drop was refused. FullRefresh lets the source list it before selectAll.
    createRaw(tree("src/b.txt"), "b");
    source.FullRefresh();
    source.selectAll();
    const std::unique_ptr<QMimeData> second = source.DragData();
    EXPECT_EQ(drop.DropMimeData(*second, nullptr, Qt::CopyAction), Qt::IgnoreAction);
    EXPECT_FALSE(exists(tree("dest/b.txt")));
}

TEST_F(ShellListDragDropTest, DroppedNamesNeverLeaveTheDestination)
{
    tree.createDir("src");
    createRaw(tree("src/good.txt"), "good");
    createRaw(tree("src/secret.txt"), "secret");
    createRaw(tree("outside.txt"), "outside");
    tree.createDir("dest");
    // A snapshot of the tree root, to prove afterwards that nothing was written beside dest.
    const QStringList before = listing(tree.path());
    const QByteArray base = platform::fileUriOf(raw(tree("src")));
    // One good file among names that would escape or are not local. A line
    // break is an ordinary character of a local name: the one here goes
    // with a ".." that would lead out.
    const QByteArray uris = base + "/good.txt\r\n" + base + "/../outside.txt\r\n" + base + "/./secret.txt\r\n" +
                            base + "/sec%00ret.txt\r\n" + base + "/a%0A/../../outside.txt\r\n" +
                            "http://example.invalid/evil.txt\r\n" + "file://other.invalid" + raw(tree("src/secret.txt")) +
                            "\r\n" + "relative/secret.txt\r\n";
    // Only the URI list format is given, with no shell ID list, so the drop is handled from the
    // URIs alone.
    QMimeData data;
    data.setData(platform::kUriListMime, uris);

    TZavShellList& drop = showTarget(tree("dest"));
    // The drop still reports the copy as done, with the one acceptable file.
    EXPECT_EQ(drop.DropMimeData(data, nullptr, Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(listing(tree("dest")), QStringList{"good.txt"});
    // The listing is of the root only, and it must match the snapshot exactly.
    EXPECT_EQ(listing(tree.path()), before);
    EXPECT_EQ(readRaw(tree("outside.txt")), "outside");
    ASSERT_EQ(operations.size(), 1u);
    // Only the accepted file is reported, as its local path.
    EXPECT_EQ(operations[0].files, QStringList{tree("src/good.txt")});
}

TEST_F(ShellListDragDropTest, CopyInOneListAndPasteInAnotherReportsThePaste)
{
    tree.createDir("src");
    createRaw(tree("src/a.txt"), "a");
    tree.createDir("dest");
    TZavShellList& source = show(tree("src"));
    source.selectAll();
    // Ctrl+C on the source view copies the selection.
    QTest::keyClick(source.currentView(), Qt::Key_C, Qt::ControlModifier);

    TZavShellList& paste = showTarget(tree("dest"));
    // showTarget does not show the list, and the key click needs an exposed view to reach.
    paste.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&paste));
    QTest::keyClick(paste.currentView(), Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(readRaw(tree("dest/a.txt")), "a");
    EXPECT_EQ(readRaw(tree("src/a.txt")), "a");
    ASSERT_EQ(operations.size(), 1u);
    // A paste reports copy, paste and add bits, not the drop bit a drag gives.
    EXPECT_EQ(operations[0].operations, OperationBit(sopCopy) | OperationBit(sopPaste) | OperationBit(sopAdd));
    EXPECT_EQ(operations[0].files, QStringList{tree("src/a.txt")});
    EXPECT_EQ(QDir::cleanPath(operations[0].destination), QDir::cleanPath(tree("dest")));
}

TEST_F(ShellListDragDropTest, ADragShowsTheFirstItemAndHowManyMoreGo)
{
    createRaw(tree("a.txt"), "a");
    createRaw(tree("b.txt"), "b");
    TZavShellList& source = show(tree.path());
    source.clearSelection();
    // With nothing selected there is no picture.
    EXPECT_TRUE(source.SelectionDragPicture().pixmap.isNull());
    source.selectAll();
    QTest::qWait(20);  // drawn once, so the items have their pictures
    const DragPicture both = source.SelectionDragPicture();
    ASSERT_FALSE(both.pixmap.isNull());
    const QFontMetrics metrics(source.font());
    const QPixmap icon = source.smallImages()->pixmap(itemNamed("a.txt")->imageIndex());
    ASSERT_FALSE(icon.isNull());
    // With two items the picture holds the first icon and caption plus a count of one more, so it
    // is at least that wide.
    EXPECT_GE(both.pixmap.width(), icon.width() + metrics.horizontalAdvance("a.txt (+ 1 more)"));
    source.clearSelection();
    source.selectRanges({{itemNamed("a.txt")->index(), itemNamed("a.txt")->index()}});
    const DragPicture one = source.SelectionDragPicture();
    // A single item has no count text, so its picture is narrower.
    EXPECT_LT(one.pixmap.width(), both.pixmap.width());
}

TEST_F(ShellListDragDropTest, APressOnASelectedItemKeepsTheSelectionForTheDrag)
{
    createRaw(tree("a.txt"), "a");
    createRaw(tree("b.txt"), "b");
    TZavShellList& source = show(tree.path());
    source.show();
    source.selectAll();
    ASSERT_EQ(source.selectedCount(), 2);
    QAbstractItemView* view = source.currentView();
    QWidget* viewport = view->viewport();
    // Lays the items out now, so itemRect gives their current place.
    view->doItemsLayout();
    // itemRect is in list coordinates, and taking away the viewport's offset gives the point in
    // viewport coordinates.
    const QPoint at = source.itemRect(itemNamed("a.txt")).center() - viewport->mapTo(&source, QPoint(0, 0));
    auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // A hand moves a pixel or two before the drag distance is reached.
    send(QEvent::MouseMove, at + QPoint(1, 1), Qt::NoButton, Qt::LeftButton);
    // If the press had collapsed the selection to the item pressed, the count would be one here.
    EXPECT_EQ(source.selectedCount(), 2) << "the drag would carry one item";
    // The release ends the press, so no button state is left behind in the view.
    send(QEvent::MouseButtonRelease, at + QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
}
