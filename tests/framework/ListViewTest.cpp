#include "framework/ErrorBox.h"
#include "framework/ImageList.h"
#include "framework/ListView.h"
#include "framework/ListViews_p.h"
#include "PostedDelivery.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include <functional>
#include <random>
#include <set>

using framework::ListItem;
using framework::ListView;
using framework::ViewStyle;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlowdown = 10;  // sanitizer builds run unoptimised
#else
constexpr double kSlowdown = 1;
#endif

QPixmap filled(int size, QColor colour)
{
    QPixmap pm(size, size);
    pm.fill(colour);
    return pm;
}

// A shown list of n items "file0".."file<n-1>" in shuffled order, with
// image lists, counting the picture requests.
struct ShownList {
    ListView view;
    framework::ImageList large{32, 32};
    framework::ImageList small{16, 16};
    std::vector<ListItem*> requested;

    explicit ShownList(int n)
    {
        large.add(filled(32, Qt::blue));
        small.add(filled(16, Qt::blue));
        view.setLargeImages(&large);
        view.setSmallImages(&small);
        view.setImageRequestHandler([this](ListItem& item) {
            requested.push_back(&item);
            item.setImageIndex(0);
        });
        std::vector<int> order(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(1));
        view.beginUpdate();
        for (const int i : order)
            view.addItem(QStringLiteral("file%1").arg(i))->setSubItem(0, QString::number(n - i));
        view.endUpdate();
        view.resize(800, 600);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Lays out and paints the current presentation now.
    void paint()
    {
        QAbstractItemView* v = view.currentView();
        v->doItemsLayout();
        QCoreApplication::processEvents();
        v->viewport()->repaint();
    }
};

}  // namespace

// At 100,000 items the first paint of each presentation asks for the
// pictures of the drawn items only, and each of those lies in the viewport.
TEST(ListView, FirstPaintOfEachPresentationRequestsOnlyDrawnItems)
{
    ShownList list(100000);
    for (const ViewStyle style : {ViewStyle::Icon, ViewStyle::List, ViewStyle::Report}) {
        list.requested.clear();
        // Fresh items, as after a refill: none has been asked for yet.
        for (int row = 0; row < 2000; ++row)
            list.view.item(row)->setImageIndex(-1);
        list.view.setViewStyle(style);
        list.paint();
        EXPECT_GT(list.requested.size(), 10u) << int(style);
        EXPECT_LT(list.requested.size(), 1000u) << int(style);
        const QRect viewport = list.view.currentView()->viewport()->rect();
        for (ListItem* item : list.requested) {
            const QRect drawn = list.view.currentView()->visualRect(list.view.model()->index(item->index(), 0));
            ASSERT_TRUE(drawn.intersects(viewport)) << item->caption().toStdString();
        }
        // A second paint asks for nothing again.
        const size_t first = list.requested.size();
        list.view.currentView()->viewport()->repaint();
        EXPECT_EQ(list.requested.size(), first);
    }
}

// 50,000 single-row ranges: read back as ranges in well under a second
// (a per-row isRowSelected pass over them takes over 30 s).
TEST(ListView, ScatteredSelectionIsReadAsRangesQuickly)
{
    ShownList list(100000);
    std::vector<framework::RowRange> everyOther;
    for (int row = 0; row < 100000; row += 2)
        everyOther.push_back({row, row});
    QElapsedTimer timer;
    timer.start();
    list.view.selectRanges(everyOther);
    EXPECT_LT(timer.elapsed(), 1000 * kSlowdown);

    timer.restart();
    const std::vector<framework::RowRange> ranges = list.view.selectedRanges();
    const int count = list.view.selectedCount();
    const qint64 ms = timer.elapsed();
    EXPECT_EQ(ranges, everyOther);
    EXPECT_EQ(count, 50000);
    EXPECT_LT(ms, 500 * kSlowdown);

    // Adjacent and overlapping pieces come back merged.
    list.view.selectRanges({{10, 12}, {13, 20}, {15, 30}, {40, 40}});
    EXPECT_EQ(list.view.selectedRanges(), (std::vector<framework::RowRange>{{10, 30}, {40, 40}}));
    EXPECT_EQ(list.view.selectedItem(), list.view.item(10));
}

// Type-ahead answers from the sort keys: correct in natural order and case
// insensitive, within 5 ms a key at 100,000 items, in both directions and
// when sorted by another column.
TEST(ListView, TypeAheadFindsTheFirstItemWithinBudget)
{
    ShownList list(100000);
    list.view.setViewStyle(ViewStyle::List);
    const struct {
        const char* typed;
        const char* found;
    } cases[] = {
        {"FILE", "file0"}, {"file2", "file2"}, {"file20", "file20"}, {"file99999", "file99999"},
        {"File1000", "file1000"}, {"x", nullptr},
    };
    const std::function<void()> orders[] = {
        [&] { list.view.sortByCaption(false); },
        [&] { list.view.sortByCaption(true); },
        [&] { list.view.sortByColumn(1); },
    };
    const auto firstOnScreen = [&](const QString& prefix) -> ListItem* {
        for (int row = 0; row < list.view.count(); ++row) {
            if (list.view.item(row)->caption().startsWith(prefix, Qt::CaseInsensitive))
                return list.view.item(row);
        }
        return nullptr;
    };
    bool ascending = true;
    for (const auto& order : orders) {
        order();
        QCoreApplication::processEvents();  // the list settles after a sort
        std::vector<ListItem*> found;
        QElapsedTimer timer;
        timer.start();
        for (const auto& c : cases)
            found.push_back(list.view.findCaptionPrefix(QString::fromUtf8(c.typed)));
        EXPECT_LT(timer.elapsed(), 5 * std::size(cases) * kSlowdown) << int(list.view.model()->order());
        for (size_t i = 0; i < std::size(cases); ++i) {
            const QString typed = QString::fromUtf8(cases[i].typed);
            EXPECT_EQ(found[i], firstOnScreen(typed)) << cases[i].typed;
            if (ascending && cases[i].found) {
                EXPECT_EQ(found[i] ? found[i]->caption() : QString(), QString::fromUtf8(cases[i].found));
            }
        }
        ascending = false;
    }

    // Natural order: file2 before file10, so typing "file1" after "file2"
    // still finds file1, and the list is in that order.
    list.view.sortByCaption();
    EXPECT_LT(list.view.findCaptionPrefix(QStringLiteral("file2"))->index(),
              list.view.findCaptionPrefix(QStringLiteral("file10"))->index());
}

// Keys typed into the view go to the list's type-ahead, not Qt's search:
// a burst builds a prefix, a repeated letter steps through its items.
TEST(ListView, KeysTypedIntoTheViewDriveTypeAhead)
{
    ShownList list(300);
    list.view.sortByCaption();
    list.view.item(0)->setCaption(QStringLiteral("beta"));
    list.view.item(1)->setCaption(QStringLiteral("Bravo"));
    list.view.sortByCaption();
    for (const ViewStyle style : {ViewStyle::Icon, ViewStyle::Report}) {
        list.view.setViewStyle(style);
        QAbstractItemView* view = list.view.currentView();
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("file29"));
        ASSERT_TRUE(list.view.focusedItem());
        EXPECT_EQ(list.view.focusedItem()->caption(), QStringLiteral("file29"));
        EXPECT_EQ(list.view.selectedItems(), std::vector<ListItem*>{list.view.focusedItem()});
        QTest::qWait(int(framework::TypeAheadBuffer::kResetAfterMs) + 50);
        QTest::keyClicks(view, QStringLiteral("bbb"));
        EXPECT_EQ(list.view.focusedItem()->caption(), QStringLiteral("beta"));  // b, Bravo, beta
        QTest::qWait(int(framework::TypeAheadBuffer::kResetAfterMs) + 50);
    }
}

TEST(ListView, HitTestFindsTheItemUnderAPointInEachPresentation)
{
    ShownList list(5000);
    for (const ViewStyle style : {ViewStyle::Icon, ViewStyle::SmallIcon, ViewStyle::List, ViewStyle::Report}) {
        list.view.setViewStyle(style);
        list.paint();
        for (const int row : {0, 7, 30}) {
            ListItem* item = list.view.item(row);
            const QRect rect = list.view.itemRect(item);
            ASSERT_FALSE(rect.isEmpty()) << int(style) << " row " << row;
            EXPECT_EQ(list.view.itemAt(rect.center()), item) << int(style);
        }
        EXPECT_EQ(list.view.itemAt(QPoint(799, 599)), nullptr);
    }
}

// Pages of the stack that are hidden lay nothing out while rows come, go
// and move; shown, they lay out once and show the rows of that moment. A
// shown page lays out again when rows come, and not when nothing moved.
TEST(ListView, HiddenPagesLayOutWhenShownWithTheRowsOfThatMoment)
{
    ShownList list(3000);
    list.view.setViewStyle(ViewStyle::Report);
    list.paint();
    const auto pageOf = [&](ViewStyle style) {
        list.view.setViewStyle(style);
        QAbstractItemView* page = list.view.currentView();
        list.view.setViewStyle(ViewStyle::Report);
        return page;
    };
    auto* icons = static_cast<framework::ListPresentationView*>(pageOf(ViewStyle::Icon));
    auto* rows = static_cast<framework::ListPresentationView*>(pageOf(ViewStyle::List));
    list.view.sortByCaption(true);
    list.view.deleteItem(list.view.item(5));
    ListItem* added = list.view.insertItem(0, QStringLiteral("added while hidden"));
    QCoreApplication::processEvents();
    // Asked to lay out while hidden (a change of font or cell size does
    // that), a page only notes that it owes the layout.
    icons->doItemsLayout();
    rows->doItemsLayout();
    EXPECT_TRUE(icons->layoutOwed());
    EXPECT_TRUE(rows->layoutOwed());

    for (const ViewStyle style : {ViewStyle::Icon, ViewStyle::List}) {
        list.view.setViewStyle(style);
        list.paint();
        auto* page = static_cast<framework::ListPresentationView*>(list.view.currentView());
        EXPECT_FALSE(page->layoutOwed());
        // Rows follow each other in the flow of the presentation, and hit
        // tests agree with the rows.
        const QRect at = list.view.itemRect(added);
        const QRect next = list.view.itemRect(list.view.item(1));
        ASSERT_FALSE(at.isEmpty()) << int(style);
        if (style == ViewStyle::Icon)
            EXPECT_EQ(next.topLeft(), at.topRight() + QPoint(1, 0));
        else
            EXPECT_EQ(next.topLeft(), at.bottomLeft() + QPoint(0, 1));
        EXPECT_EQ(list.view.itemAt(at.center()), added) << int(style);
        for (const int row : {1, 2, 40}) {
            ListItem* item = list.view.item(row);
            list.view.scrollTo(item);
            ASSERT_FALSE(list.view.itemRect(item).isEmpty()) << int(style) << " row " << row;
            EXPECT_EQ(list.view.itemAt(list.view.itemRect(item).center()), item) << int(style) << " row " << row;
        }
        list.view.scrollTo(added);
    }

    // Shown: a row put in front moves the first item to the second cell.
    ListItem* first = list.view.item(0);
    const QRect firstCell = list.view.itemRect(first);
    const QRect secondCell = list.view.itemRect(list.view.item(1));
    ListItem* front = list.view.insertItem(0, QStringLiteral("in front"));
    list.paint();
    EXPECT_EQ(list.view.itemRect(front), firstCell);
    EXPECT_EQ(list.view.itemRect(first), secondCell);
}

// The views draw the selection from the list's ranges: selected items show
// the highlight and the others do not, after a sort and a change of the
// selection, in every presentation.
TEST(ListView, SelectedItemsAreDrawnSelectedAfterSortsAndChanges)
{
    ShownList list(500);
    // Unselected captions are red; selected ones take the highlight's text
    // colour instead.
    list.view.setItemColourHandler([](const ListItem&) { return QColor(Qt::red); });
    const auto redIn = [&](ListItem* item) {
        QAbstractItemView* view = list.view.currentView();
        const QImage image = view->viewport()->grab().toImage();
        const QRect rect = view->visualRect(list.view.model()->index(item->index(), 0)) & image.rect();
        EXPECT_FALSE(rect.isEmpty()) << item->caption().toStdString();
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        return n;
    };
    list.view.sortByCaption();
    list.view.selectRanges({{1, 1}, {3, 4}});
    ListItem* kept = list.view.item(3);
    ListItem* dropped = list.view.item(1);
    list.view.sortByCaption(true);
    list.view.sortByCaption(false);
    for (const ViewStyle style : {ViewStyle::Icon, ViewStyle::List, ViewStyle::Report}) {
        list.view.setViewStyle(style);
        list.paint();
        list.view.selectRanges({{dropped->index(), dropped->index()}}, false);
        list.view.selectRanges({{kept->index(), kept->index()}});
        list.view.scrollTo(dropped);
        list.paint();
        EXPECT_EQ(redIn(kept), 0) << int(style);
        EXPECT_GT(redIn(dropped), 10) << int(style);
        EXPECT_GT(redIn(list.view.item(2)), 10) << int(style);
        list.view.selectRanges({{dropped->index(), dropped->index()}});
    }
}

// Header clicks sort by the column (again: the other way) and move the
// arrow; the tree never sorts on its own when it is created.
TEST(ListView, HeaderClicksSortByColumnAndTheTreeDoesNotSortOnItsOwn)
{
    ShownList list(50);
    const QString firstBefore = list.view.item(0)->caption();
    list.view.addColumn(QStringLiteral("Name"), 150);
    list.view.addColumn(QStringLiteral("Number"), 80, Qt::AlignRight);
    list.view.setViewStyle(ViewStyle::Report);
    EXPECT_EQ(list.view.item(0)->caption(), firstBefore);
    EXPECT_EQ(list.view.sortColumn(), -1);

    auto* tree = qobject_cast<QTreeView*>(list.view.currentView());
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->columnWidth(1), 80);
    QSignalSpy clicked(&list.view, &ListView::columnClicked);
    const auto clickHeader = [&](int section) {
        QHeaderView* header = tree->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    clickHeader(1);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(list.view.item(0)->subItems().value(0), QStringLiteral("1"));
    EXPECT_EQ(list.view.item(49)->subItems().value(0), QStringLiteral("50"));
    EXPECT_EQ(tree->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(tree->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(1);
    EXPECT_EQ(list.view.item(0)->subItems().value(0), QStringLiteral("50"));
    EXPECT_EQ(tree->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    clickHeader(0);  // another column keeps the direction
    EXPECT_EQ(list.view.item(0)->caption(), QStringLiteral("file49"));
    EXPECT_EQ(tree->header()->sortIndicatorSection(), 0);
    EXPECT_EQ(clicked.count(), 3);

    // With auto sort off a click is only reported.
    list.view.setAutoSort(false);
    clickHeader(1);
    EXPECT_EQ(clicked.count(), 4);
    EXPECT_EQ(list.view.item(0)->caption(), QStringLiteral("file49"));
    EXPECT_EQ(tree->header()->sortIndicatorSection(), 0);
}

TEST(ListView, EditingAsksFirstAndTheEditedHandlerMayRefuseOrChangeTheText)
{
    ShownList list(20);
    list.view.setViewStyle(ViewStyle::List);
    list.paint();
    bool allowed = false;
    list.view.setEditingHandler([&](ListItem&) { return allowed; });
    list.view.setEditedHandler([](ListItem&, QString& text) {
        if (text == QStringLiteral("refused"))
            return false;
        text = text.trimmed();
        return true;
    });
    ListItem* item = list.view.item(3);
    const QString before = item->caption();
    EXPECT_FALSE(list.view.editCaption(item));

    allowed = true;
    const auto editTo = [&](const QString& text) {
        EXPECT_TRUE(list.view.editCaption(item));
        auto* editor = list.view.currentView()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text(), item->caption());
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits on a queued call and is deleted later.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(list.view.isEditing());
    };
    editTo(QStringLiteral("refused"));
    EXPECT_EQ(item->caption(), before);
    editTo(QStringLiteral("  new name "));
    EXPECT_EQ(item->caption(), QStringLiteral("new name"));

    list.view.setReadOnly(true);
    EXPECT_FALSE(list.view.editCaption(item));
}

// A slow second click edits only the item that was already the one selected
// and focused: a click on one of several selected items, on an item just
// found by typing, on another item or a double click only select or open
// (otherwise the typing that follows becomes the item's name).
TEST(ListView, ASlowSecondClickEditsOnlyTheItemAloneSelectedAndFocusedBefore)
{
    ShownList list(40);
    list.view.sortByCaption();
    // The longest wait for an editor that is to open: it ends as soon as one
    // does.
    const int settle = 5000;
    for (const ViewStyle style : {ViewStyle::Icon, ViewStyle::Report}) {
        SCOPED_TRACE(int(style));
        list.view.setViewStyle(style);
        list.paint();
        QAbstractItemView* view = list.view.currentView();
        // As in a file list: a press on a selected item keeps the
        // selection, which a drag may take along.
        view->setDragEnabled(true);
        view->setFocus();
        const auto pointOf = [&](int row) { return view->visualRect(list.view.model()->index(row, 0)).center(); };
        const auto closeEditor = [&] {
            if (auto* editor = view->findChild<QLineEdit*>(); editor && list.view.isEditing())
                QTest::keyClick(editor, Qt::Key_Escape);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !list.view.isEditing(); }, 2000));
            // Qt takes a press right after an editor closed on the same
            // item for the press that closed it, which neither selects nor
            // edits.
            QTest::qWait(10);
            view->setFocus();
        };
        struct Case {
            const char* what;
            std::function<void()> act;
            bool edits;
        };
        const Case cases[] = {
            {"the one selected, focused item",
             [&] {
                 list.view.makeCurrent(list.view.item(3));
                 QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(3));
             },
             true},
            {"one of several selected items",
             [&] {
                 list.view.makeCurrent(list.view.item(3));
                 list.view.selectRanges({{5, 6}}, false);
                 QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(3));
             },
             false},
            {"the item typing just found",
             [&] {
                 list.view.makeCurrent(list.view.item(3));
                 QTest::keyClicks(view, list.view.item(12)->caption());
                 ASSERT_EQ(list.view.focusedItem(), list.view.item(12));
                 QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(12));
             },
             false},
            {"another item",
             [&] {
                 list.view.makeCurrent(list.view.item(3));
                 QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(4));
             },
             false},
            {"a double click",
             [&] {
                 list.view.makeCurrent(list.view.item(3));
                 QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(3));
             },
             false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            c.act();
            if (c.edits) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return list.view.isEditing(); }, settle));
            } else {
                // An editor would open from a timer of the double-click
                // interval.
                ASSERT_TRUE(testenv::deliverTimers(QApplication::doubleClickInterval()));
                EXPECT_FALSE(list.view.isEditing());
            }
            closeEditor();
        }
        // Once the typing is over, the item it found is edited by a slow click.
        QTest::keyClicks(view, list.view.item(12)->caption());
        QTest::qWait(int(framework::TypeAheadBuffer::kResetAfterMs) + 50);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(12));
        EXPECT_TRUE(QTest::qWaitFor([&] { return list.view.isEditing(); }, settle));
        closeEditor();
    }
}

// Only Enter hands the typed text on. A click elsewhere in the window drops
// it; another window taking the focus for a while (a message, another
// program) leaves the editor open; a handler that refuses the text with
// keepEditing leaves it open with what was typed, and Escape then keeps the
// old caption.
TEST(ListView, OnlyEnterHandsTheTextOnAndARefusedTextStaysInTheEditor)
{
    ShownList list(20);
    list.view.setViewStyle(ViewStyle::Report);
    list.paint();
    // Another control of the same window, over the list's corner.
    QLineEdit elsewhere(&list.view);
    elsewhere.setGeometry(list.view.width() - 100, list.view.height() - 30, 100, 30);
    elsewhere.show();
    QStringList handed;
    list.view.setEditedHandler([&](ListItem&, QString& text) {
        handed << text;
        if (text.contains(QLatin1Char('/'))) {
            list.view.keepEditing();
            return false;
        }
        return true;
    });
    ListItem* item = list.view.item(3);
    const QString before = item->caption();
    const auto open = [&]() -> QLineEdit* {
        EXPECT_TRUE(list.view.editCaption(item));
        auto* editor = list.view.currentView()->findChild<QLineEdit*>();
        EXPECT_TRUE(editor && editor->hasFocus());
        return editor;
    };
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    QLineEdit* editor = open();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("typed"));
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    settle();
    EXPECT_TRUE(elsewhere.hasFocus());
    EXPECT_FALSE(list.view.isEditing());
    EXPECT_EQ(item->caption(), before);
    EXPECT_TRUE(handed.isEmpty());

    editor = open();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("typed"));
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    settle();
    EXPECT_TRUE(list.view.isEditing());
    other.hide();
    list.view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list.view));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 2000));
    EXPECT_TRUE(handed.isEmpty());

    editor->setText(QStringLiteral("a/b"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(handed, QStringList{QStringLiteral("a/b")});
    ASSERT_TRUE(list.view.isEditing());
    EXPECT_EQ(list.view.currentView()->findChild<QLineEdit*>(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("a/b"));
    EXPECT_EQ(item->caption(), before);
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(list.view.isEditing());
    EXPECT_EQ(item->caption(), before);

    editor = open();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_FALSE(list.view.isEditing());
    EXPECT_EQ(item->caption(), QStringLiteral("renamed"));
}

// The colour handler decides the text colour of drawn items; a handler that
// throws is reported in the error box and the list goes on drawing.
TEST(ListView, ItemColourHandlerColoursTheCaptionAndFailuresDoNotEscape)
{
    ShownList list(3);
    list.view.setViewStyle(ViewStyle::Report);
    list.view.item(0)->setCaption(QStringLiteral("WWWWWWWW"));
    const auto redPixels = [&] {
        const QImage image = list.view.currentView()->viewport()->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        return n;
    };
    EXPECT_EQ(redPixels(), 0);
    list.view.setItemColourHandler([](const ListItem& item) {
        return item.index() == 0 ? QColor(Qt::red) : QColor();
    });
    EXPECT_GT(redPixels(), 10);

    QStringList shown;
    const auto previous = framework::setErrorPresenter([&](const QString& text) { shown << text; });
    list.view.setItemColourHandler([](const ListItem&) -> QColor { throw std::runtime_error("no colour"); });
    EXPECT_EQ(redPixels(), 0);
    framework::setErrorPresenter(previous);
    EXPECT_FALSE(shown.isEmpty());
}

TEST(ListView, ToolTipsComeFromTheHandler)
{
    ShownList list(10);
    list.view.setViewStyle(ViewStyle::List);
    list.paint();
    list.view.setToolTipHandler([](const ListItem& item) { return QStringLiteral("tip of ") + item.caption(); });
    QAbstractItemView* view = list.view.currentView();
    const QRect rect = view->visualRect(list.view.model()->index(2, 0));
    QHelpEvent event(QEvent::ToolTip, rect.center(), view->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(view->viewport(), &event);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("tip of ") + list.view.item(2)->caption());
    QToolTip::hideText();
}

// The tip stands a cursor's size below and right of the item's corner, not
// by the mouse, and a long one wraps within the list's client width; an
// empty answer shows none.
TEST(ListView, ItemTipsStandByTheItemAndFitTheList)
{
    ShownList list(10);
    list.view.resize(300, 200);
    QString answer;
    list.view.setToolTipHandler([&](const ListItem&) { return answer; });
    for (const ViewStyle style : {ViewStyle::Icon, ViewStyle::Report}) {
        SCOPED_TRACE(int(style));
        list.view.setViewStyle(style);
        list.paint();
        QAbstractItemView* view = list.view.currentView();
        const QRect rect = view->visualRect(list.view.model()->index(1, 0));
        const QPoint mouse = rect.center() + QPoint(3, 2);
        auto hover = [&] {
            QHelpEvent event(QEvent::ToolTip, mouse, view->viewport()->mapToGlobal(mouse));
            QApplication::sendEvent(view->viewport(), &event);
        };
        answer = QStringLiteral("Type: Text document ").repeated(12);
        hover();
        ASSERT_EQ(QToolTip::text(), answer);
        QWidget* tip = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible())
                tip = top;
        ASSERT_TRUE(tip);
        const QSize cursor = ListView::cursorSize();
        EXPECT_EQ(tip->pos(), view->viewport()->mapToGlobal(rect.topLeft() + QPoint(cursor.width(), cursor.height())));
        EXPECT_LE(tip->width(), view->viewport()->width());
        EXPECT_GT(tip->height(), 2 * tip->fontMetrics().height()) << "the text wraps";

        answer.clear();
        hover();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
    }
}

// Screen readers find the control, each presentation and the items by name.
TEST(ListView, ControlViewsAndItemsHaveAccessibleNames)
{
    ShownList list(5);
    list.view.setAccessibleName(QStringLiteral("Documents"));
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(&list.view);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->text(QAccessible::Name), QStringLiteral("Documents"));
    for (const ViewStyle style : {ViewStyle::Icon, ViewStyle::List, ViewStyle::Report}) {
        list.view.setViewStyle(style);
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list.view.currentView());
        ASSERT_TRUE(view);
        EXPECT_FALSE(view->text(QAccessible::Name).isEmpty()) << int(style);
        QStringList names;
        for (int i = 0; i < view->childCount(); ++i) {
            if (QAccessibleInterface* child = view->child(i))
                names << child->text(QAccessible::Name);
        }
        EXPECT_TRUE(names.contains(list.view.item(3)->caption())) << int(style) << names.join(',').toStdString();
    }
}
