/*
 * Checks one behaviour each of the small widgets: a tab strip click changes the current tab and
 * leaves the tab order alone; a link label cuts its caption only when it is too narrow; labels
 * report only enabled left clicks; a label shows markup as plain text and keeps a separate
 * disabled colour; and a panel fits its children inside its bevel and padding.
 */
#include "widgets/VtLabel.h"
#include "widgets/VtLinkLabel.h"
#include "widgets/VtPanel.h"
#include "widgets/VtTabStrip.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace widgets;

using framework::Align;

TEST(TVtTabStrip, AClickMovesOnlyTheHighlight)
{
    TVtTabStrip strip;
    const QStringList tabs{"Products", "Company", "Total", "Notes", "Documents"};
    strip.setTabs(tabs);
    strip.setCurrentIndex(4);
    strip.resize(600, 25);
    strip.show();
    QSignalSpy changed(&strip, &QTabBar::currentChanged);

    // Clicking the middle of tab 1 while tab 4 is current must emit one change and leave the five
    // tabs in their order.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.tabRect(1).center());

    EXPECT_EQ(strip.currentIndex(), 1);
    EXPECT_EQ(changed.count(), 1);
    QStringList after;
    for (int i = 0; i < strip.count(); ++i)
        after << strip.tabText(i);
    EXPECT_EQ(after, tabs);
}

TEST(TVtLinkLabel, CutsTheCaptionWithAnEllipsisOnlyWhenTooNarrow)
{
    TVtLinkLabel link(QStringLiteral("Converted Estimate 1842"));
    // Ten pixels more than the size hint is room enough for the whole caption.
    link.resize(link.sizeHint().width() + 10, 19);
    EXPECT_EQ(link.shownText(), QStringLiteral("Converted Estimate 1842"));

    // Only the first word's width fits, so the caption must be cut. What is shown is a prefix of
    // the caption plus the ellipsis character, and it still fits the width.
    link.resize(link.fontMetrics().horizontalAdvance(QStringLiteral("Converted")), 19);
    const QString cut = link.shownText();
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_TRUE(QStringLiteral("Converted Estimate 1842").startsWith(cut.chopped(1)));
    EXPECT_LE(link.fontMetrics().horizontalAdvance(cut), link.width());

    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
}

TEST(TVtLabel, AnEnabledLabelReportsClicksADisabledOneDoesNot)
{
    TVtLinkLabel link(QStringLiteral("Order 1234"));
    TVtLabel action(QStringLiteral("Delete"));
    for (QWidget* w : {static_cast<QWidget*>(&link), static_cast<QWidget*>(&action)}) {
        w->resize(100, 19);
        w->show();
    }
    QSignalSpy linkClicks(&link, &TVtLabel::clicked);
    QSignalSpy actionClicks(&action, &TVtLabel::clicked);

    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, 5));
    // A right click is not a click for the label, so only the left one counts.
    QTest::mouseClick(&link, Qt::RightButton, {}, QPoint(5, 5));
    action.setEnabled(false);
    QTest::mouseClick(&action, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(linkClicks.count(), 1);
    EXPECT_EQ(actionClicks.count(), 0);

    action.setEnabled(true);
    QTest::mouseClick(&action, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(actionClicks.count(), 1);
}

TEST(TVtLabel, ShowsMarkupAsPlainTextAndKeepsTheGreyDisabledLook)
{
    TVtLabel label(QStringLiteral("File: <b>a&amp;b</b>.txt"));
    label.setFontColor(QColor(0, 0, 0x80));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.fontColor(), QColor(0, 0, 0x80));
    // Setting the font colour leaves the disabled text colour different from it, so a disabled
    // label still looks grey.
    EXPECT_NE(label.palette().color(QPalette::Disabled, QPalette::WindowText), QColor(0, 0, 0x80));
}

// The bevel and the inner spacing both narrow the area the children get.
TEST(TVtPanel, ChildrenSitInsideTheBevelAndThePadding)
{
    const struct {
        TVtBevel bevel;
        int width;
    } cases[] = {{TVtBevel::bvNone, 0}, {TVtBevel::bvFlat, 1}, {TVtBevel::bvTiled, 2}};
    for (const auto& c : cases) {
        TVtPanel panel;
        panel.setBevel(c.bevel);
        panel.setPadding(QMargins(5, 0, 5, 3));
        auto* top = new TVtPanel(&panel);
        top->setAlign(Align::Top, 20);
        auto* rest = new TVtPanel(&panel);
        rest->setAlign(Align::Client);
        panel.resize(100, 80);
        panel.show();
        panel.alignLayout()->activate();
        const int b = c.width;
        // With bvTiled, b is 2: top sits at (7, 2), 100 - 4 - 10 = 86 wide; rest starts at y 22
        // and is 80 - 4 - 23 = 53 tall, losing the bottom padding of 3 and top's 20.
        EXPECT_EQ(top->geometry(), QRect(b + 5, b, 100 - 2 * b - 10, 20)) << b;
        EXPECT_EQ(rest->geometry(), QRect(b + 5, b + 20, 100 - 2 * b - 10, 80 - 2 * b - 23)) << b;
    }
}
