// Presentation of the shell list: thumbnail cells, columns and their
// remembered widths, sorting with the selection kept, and pictures asked
// only for drawn items.
#include "PostedDelivery.h"
#include "ShellListFixture.h"

#include "work/pool/WorkerPool.h"

#include <QFile>
#include <QMenu>

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTreeView>
#include <QImage>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

using namespace controls;
using namespace shell;

using controls::TZavShellList;

namespace {

// Returns an image of the given size filled with one colour, so any pixel read back from a
// composed cell can be matched to the picture or to the cell's background.
QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

}  // namespace

TEST(ThumbnailCell, PicturesAreCentredAtTheBottomAndFramed)
{
    const QColor window(Qt::white), border(0xC0, 0xC0, 0xC0), red(Qt::red);
    // 64 x 48 in 96 x 96: 16 columns each side, 48 rows above.
    QImage cell = controls::ComposeThumbnailCell(solid({64, 48}, red), {96, 96}, window, border);
    ASSERT_EQ(cell.size(), QSize(96, 96));
    // Columns 0 and 95 at row 50 hold the border colour although the picture only starts at column
    // 16, so the frame follows the cell's own edge and not the picture's.
    EXPECT_EQ(cell.pixelColor(0, 50), border);
    EXPECT_EQ(cell.pixelColor(95, 50), border);
    EXPECT_EQ(cell.pixelColor(15, 60), window);
    EXPECT_EQ(cell.pixelColor(16, 60), red);
    EXPECT_EQ(cell.pixelColor(79, 60), red);
    EXPECT_EQ(cell.pixelColor(80, 60), window);
    // Row 47 is the last background row and row 48 the picture's first, which puts the 48-row
    // picture flush with the bottom of the 96-row cell.
    EXPECT_EQ(cell.pixelColor(40, 47), window);
    EXPECT_EQ(cell.pixelColor(40, 48), red);

    // 100 x 120: columns 2..97 and the bottom-most 96 rows remain.
    QImage tall(100, 120, QImage::Format_ARGB32_Premultiplied);
    // Each pixel's red channel holds its x and its green channel holds its y, so a pixel read from
    // the cell shows which source pixel it came from.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 100; ++x)
            tall.setPixelColor(x, y, QColor(x, y, 0));
    // With an invalid QColor as the border, both corner pixels checked below come from the picture
    // and not from a frame.
    cell = controls::ComposeThumbnailCell(tall, {96, 96}, window, QColor());
    // Cell (0,0) reads source (2,24). The horizontal crop is centred, (100 - 96) / 2 = 2, and the
    // vertical crop keeps the bottom, 120 - 96 = 24; cell (95,95) therefore reads source (97,119).
    EXPECT_EQ(cell.pixelColor(0, 0), QColor(2, 24, 0));
    EXPECT_EQ(cell.pixelColor(95, 95), QColor(97, 119, 0));
}

TEST_F(ShellListTest, SortingByNameSizeAndDateKeepsTheSelection)
{
    // Ten days back, so the three modification dates are whole days apart and none of them lies in
    // the future.
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-10);
    // Sizes differ by more than 16 bits can hold.
    tree.createFile("small.txt", QByteArray(1, 'x'), base.addDays(3));
    // Kept in 16 bits, 70000 would read 4464 and 65537 would read 1, the same as small.txt, so the
    // strict size order checked below would not hold.
    tree.createFile("big.txt", QByteArray(70000, 'x'), base.addDays(1));
    tree.createFile("mid.txt", QByteArray(65537, 'x'), base.addDays(2));
    // The folder shows where folders go in a name sort: first when ascending, and last when
    // descending, as checked near the end.
    tree.createDir("Folder");
    TZavShellList& l = show(tree.path());
    // mid.txt is selected before any sort, and after four reorderings both the selection and the
    // focused item must still be mid.txt.
    l.SetSelectedFiles({"mid.txt"});

    // Finds a column by its caption, or -1 if none matches; the ASSERT_GT checks below also reject
    // column 0, the name column.
    auto columnOf = [&](const QString& title) {
        for (int i = 0; i < l.columnCount(); ++i)
            if (l.column(i).caption == title)
                return i;
        return -1;
    };
    const int size = columnOf("Size"), date = columnOf("Date modified");
    ASSERT_GT(size, 0);
    ASSERT_GT(date, 0);
    // The first order is by name, ascending, with the folder ahead of the files.
    EXPECT_EQ(captions(), (QStringList{"Folder", "big.txt", "mid.txt", "small.txt"}));

    l.SortByColumn(size);
    const QStringList bySize = captions();
    EXPECT_LT(bySize.indexOf("small.txt"), bySize.indexOf("mid.txt"));
    EXPECT_LT(bySize.indexOf("mid.txt"), bySize.indexOf("big.txt"));
    // A second sort on the same column reverses the direction.
    l.SortByColumn(size);
    const QStringList bySizeDown = captions();
    EXPECT_GT(bySizeDown.indexOf("small.txt"), bySizeDown.indexOf("mid.txt"));
    EXPECT_GT(bySizeDown.indexOf("mid.txt"), bySizeDown.indexOf("big.txt"));

    // The direction is still descending, so small.txt (base + 3 days) comes before mid.txt (+2),
    // which comes before big.txt (+1).
    l.SortByColumn(date);  // another column keeps the direction: newest first
    const QStringList byDate = captions();
    EXPECT_LT(byDate.indexOf("small.txt"), byDate.indexOf("mid.txt"));
    EXPECT_LT(byDate.indexOf("mid.txt"), byDate.indexOf("big.txt"));

    // Descending by name puts the files in reverse order and the folder after them.
    l.SortByColumn(0);
    EXPECT_TRUE(l.SortDescending());
    EXPECT_EQ(captions(), (QStringList{"small.txt", "mid.txt", "big.txt", "Folder"}));
    EXPECT_EQ(selectedCaptions(), QStringList{"mid.txt"});
    EXPECT_EQ(l.focusedItem()->caption(), "mid.txt");
    // The lowercase accessors belong to the view, and they must agree with the list's own sort
    // column and direction.
    EXPECT_EQ(l.sortColumn(), 0);
    EXPECT_TRUE(l.sortDescending()) << "the header shows the arrow";
}

// The user picks a column by its header: a new column starts ascending
// whatever direction the last one was in; the same column again flips.
TEST_F(ShellListTest, AClickedNewColumnStartsAscending)
{
    // The sizes 1, 70000 and 3000 make the size order (a, c, b) different from the name order (a,
    // b, c).
    tree.createFile("a.txt", QByteArray(1, 'x'));
    tree.createFile("b.txt", QByteArray(70000, 'x'));
    tree.createFile("c.txt", QByteArray(3000, 'x'));
    TZavShellList& l = show(tree.path());
    // Clicks go to the details view's header rather than to SortByColumn, so the header's own
    // click handling is tested.
    auto* details = l.findChild<QTreeView*>();
    ASSERT_TRUE(details && details->isVisible());
    QHeaderView* header = details->header();
    int size = -1;
    for (int i = 0; i < l.columnCount(); ++i)
        if (l.column(i).caption == "Size")
            size = i;
    ASSERT_GT(size, 0);
    // Clicks the middle of a section in header-viewport coordinates; sectionViewportPosition
    // already includes any horizontal scroll.
    auto click = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };

    click(0);  // the name column was ascending: now descending
    ASSERT_TRUE(l.SortDescending());
    EXPECT_EQ(captions(), (QStringList{"c.txt", "b.txt", "a.txt"}));
    // Size is a new column, so it sorts ascending even though the name sort was descending: a (1),
    // c (3000), b (70000).
    click(size);
    EXPECT_FALSE(l.SortDescending());
    EXPECT_EQ(captions(), (QStringList{"a.txt", "c.txt", "b.txt"}));
    EXPECT_FALSE(l.sortDescending()) << "the header's arrow says ascending";
    // The same column clicked again flips to descending.
    click(size);
    EXPECT_EQ(captions(), (QStringList{"b.txt", "c.txt", "a.txt"}));
}

// Items first drawn as icons get their pictures only; the details view
// fills their columns as it draws them, without a refresh.
TEST_F(ShellListTest, DetailsFillWhenTheDetailsViewFollowsAnotherView)
{
    // The sizes 3000 and 5000 are expected to appear as "3 KB" and "5 KB".
    tree.createFile("a.txt", QByteArray(3000, 'x'));
    tree.createFile("b.txt", QByteArray(5000, 'x'));
    // The icon style is set before the list is shown, so the first drawing happens in the icon
    // view.
    list->SetViewStyle(framework::ViewStyle::Icon);
    TZavShellList& l = show(tree.path());
    // imageRequested means a.txt has been drawn; its empty sub items then show that icon drawing
    // fills no column text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemNamed("a.txt") && itemNamed("a.txt")->imageRequested(); },
                                kTimeoutMs));
    EXPECT_TRUE(itemNamed("a.txt")->subItems().isEmpty());

    l.SetViewStyle(framework::ViewStyle::Report);
    // The wait is only on b.txt; a.txt is checked straight after, because by then it must be
    // filled as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !itemNamed("b.txt")->subItems().isEmpty(); }, kTimeoutMs));
    EXPECT_EQ(itemNamed("a.txt")->subItems().value(0), QStringLiteral("3 KB"));
    EXPECT_EQ(itemNamed("b.txt")->subItems().value(0), QStringLiteral("5 KB"));
    // There is one sub item for every column after the name column.
    EXPECT_EQ(itemNamed("b.txt")->subItems().size(), l.columnCount() - 1);
}

TEST_F(ShellListTest, ColumnWidthsAndChoicesAreRememberedPerFolderKind)
{
    // Two plain folders, each holding one file, so both count as the same folder kind and share
    // column settings.
    tree.createFile("one/a.txt");
    tree.createFile("two/b.txt");
    TZavShellList& l = show(tree("one"));
    ASSERT_GE(l.columnCount(), 3);
    const QString second = l.column(1).caption;
    l.setColumnWidth(1, 333);
    // The column is identified by the browser's ColumnId for its tag; ShowShellColumn returns -1
    // when it hides the column.
    const platform::ColumnId hidden = l.Browser()->ColumnId(l.column(2).tag);
    const QString hiddenTitle = l.column(2).caption;
    EXPECT_EQ(l.ShowShellColumn(hidden, false), -1);

    // In "two", the caption at position 1, its width of 333 and the hidden column's absence must
    // all carry over from "one".
    l.SetPath(tree("two"));
    EXPECT_EQ(l.column(1).caption, second);
    EXPECT_EQ(l.column(1).width, 333);
    for (int i = 0; i < l.columnCount(); ++i)
        EXPECT_NE(l.column(i).caption, hiddenTitle);
    // Sub items are filled for drawn items only, one per column.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !l.ShellItem(0)->subItems().isEmpty(); }, kTimeoutMs));
    EXPECT_EQ(l.ShellItem(0)->subItems().size(), l.columnCount() - 1);

    // The chooser offers each title once and never column 0.
    QMenu* menu = l.HeaderMenu();
    // The titles set catches duplicate entries. An entry whose data is 0 must be disabled and
    // every other entry enabled.
    QSet<QString> titles;
    for (QAction* action : menu->actions()) {
        EXPECT_FALSE(titles.contains(action->text()));
        titles.insert(action->text());
        EXPECT_EQ(action->isEnabled(), action->data().toInt() != 0);
        if (action->text() == hiddenTitle) {
            EXPECT_FALSE(action->isChecked());
        }
    }
    // Showing the column again gives its position, which is at least 1 and never the name column.
    EXPECT_GE(l.ShowShellColumn(hidden, true), 1);
    // Back in "one", the width and the restored column both appear, so settings changed in "two"
    // apply to the whole kind.
    l.SetPath(tree("one"));
    EXPECT_EQ(l.column(1).width, 333);
    bool back = false;
    for (int i = 0; i < l.columnCount(); ++i)
        back = back || l.column(i).caption == hiddenTitle;
    EXPECT_TRUE(back);
}

TEST_F(ShellListTest, SortStateAndStretchedColumn)
{
    tree.createFile("a.txt");
    TZavShellList& l = show(tree.path());
    ASSERT_GE(l.columnCount(), 3);
    // The list may start in either direction; only changes relative to it are checked.
    const bool first = l.SortDescending();
    l.SortByColumn(1);
    EXPECT_EQ(l.SortDescending(), first) << "another column keeps the direction";
    // Two more sorts on column 1: the first flips the direction and the second flips it back.
    l.SortByColumn(1);
    l.SortByColumn(1);
    EXPECT_EQ(l.SortDescending(), first) << "twice restores it";

    // Trimmed to three columns, so the fixed widths set below add up to 200 + 100 + 100 = 400.
    while (l.columnCount() > 3)
        l.removeColumn(l.columnCount() - 1);
    l.setColumnWidth(0, 200);
    l.setColumnWidth(1, 100);
    l.setColumnWidth(2, 100);
    // Column 1 takes the viewport's slack. With a 500-pixel client it becomes 100 + 500 - 400 =
    // 200; with a 300-pixel client the formula gives 0 and the floor of 80 applies.
    l.SetAutoSizeColumn(1);
    const int client = l.currentView()->viewport()->width();
    l.StretchColumn();
    EXPECT_EQ(l.column(1).width, qMax(80, 100 + client - 400));
}

TEST_F(ShellListTest, OnlyDrawnItemsAskForIcons)
{
    constexpr int kItems = 100000;
    const QByteArray dir = QFile::encodeName(tree.path());
    // One empty file per name, created directly through open and close.
    for (int i = 0; i < kItems; ++i) {
        const QByteArray name = dir + "/file-" + QByteArray::number(i) + ".txt";
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    TZavShellList& l = show(tree.path());
    ASSERT_EQ(l.count(), kItems);
    // queued is the fixture's list of work handed out by the list; the wait lasts until some work
    // appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queued.empty(); }, kTimeoutMs));
    ASSERT_TRUE(testenv::deliverTimers(0));  // any drawing after a layout
    // Counts the items marked as having asked for a picture, which should equal the icon work
    // items queued.
    int requested = 0;
    for (int row = 0; row < l.count(); ++row)
        requested += l.item(row)->imageRequested();
    // Only TIconWorkItem entries are counted; work of any other type in the queue is ignored.
    const int icons = int(std::count_if(queued.begin(), queued.end(), [](const work::WorkItemPtr& w) {
        return dynamic_cast<work::TIconWorkItem*>(w.get()) != nullptr;
    }));
    EXPECT_GT(icons, 0);
    // Fewer than 200 of the 100000 items may ask, so a request comes only from drawing.
    EXPECT_LT(icons, 200) << "only a screenful is drawn";
    EXPECT_EQ(icons, requested);
}

TEST_F(ShellListTest, ThumbnailsShowPlaceholdersThenPictures)
{
    // A real pool takes the work instead of the fixture's sink.
    work::CreateWorkerPool();
    // The real pool delivers through the hand-off. It stays paused until the
    // placeholder has been seen, so a fast worker cannot hide it; its queue
    // still cancels the items of rows that a refill drops.
    list->WorkSink = nullptr;
    work::WorkerPool()->SetPaused(true);
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(tree("photo.png")));
    TZavShellList& l = show(tree.path());
    // Thumbnails are switched on after the list is shown, so existing rows switch to thumbnail
    // cells.
    l.SetThumbnails(true);
    ASSERT_TRUE(l.ThumbnailView());
    // A non-negative image index means the row has a cell in ThumbnailImages; while the pool is
    // paused, that cell holds the placeholder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return l.item(0)->imageIndex() >= 0; }, kTimeoutMs));
    const int cell = l.item(0)->imageIndex();
    const QImage placeholder = l.ThumbnailImages()->pixmap(cell).toImage();
    // Pixel (48,70) sits low and central, inside the area the picture covers once delivered, so
    // its colour tells the placeholder from the picture.
    EXPECT_NE(placeholder.pixelColor(48, 70), QColor(Qt::blue));
    work::WorkerPool()->SetPaused(false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return l.ThumbnailImages()->pixmap(cell).toImage().pixelColor(48, 70) == QColor(Qt::blue); }, kTimeoutMs));
    const QImage done = l.ThumbnailImages()->pixmap(cell).toImage();
    // The corner carries the same grey border colour used in the cell composition test.
    EXPECT_EQ(done.pixelColor(0, 0), QColor(0xC0, 0xC0, 0xC0)) << "framed";
    // The wide picture is bottom-aligned, so row 20 lies above it and is not blue.
    EXPECT_NE(done.pixelColor(48, 20), QColor(Qt::blue)) << "a wide picture sits at the bottom";

    // Switching to the report style turns thumbnails off.
    l.SetViewStyle(framework::ViewStyle::Report);
    EXPECT_FALSE(l.Thumbnails());
    // The list is released before the pool it handed work to is destroyed.
    list.reset();
    work::DestroyWorkerPool();
}
