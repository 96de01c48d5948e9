/*
 * Builds the check box pictures for the selection states: five 16 by 16 pixmaps, added one after
 * another so each sits at the index its trailing comment names. The boxes are drawn by the
 * application's style onto transparent pixmaps.
 */
#include "controls/selection/SelectionStateImageList.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace controls {


namespace {

QPixmap checkBox(QSize size, bool checked, bool enabled)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    // The box is inset one pixel on every side, so a 16 by 16 pixmap gets a 14 by 14 box at (1,
    // 1).
    option.rect = QRect(QPoint(1, 1), size - QSize(2, 2));
    option.state = (checked ? QStyle::State_On : QStyle::State_Off) | (enabled ? QStyle::State_Enabled : QStyle::State_None);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return pixmap;
}

}  // namespace

TZavSelectionStateImageList::TZavSelectionStateImageList(QObject* owner) : framework::ImageList(16, 16, owner)
{
    QPixmap empty(QSize(width(), height()));
    empty.fill(Qt::transparent);
    // The first picture stays fully transparent, so its state draws nothing.
    add(empty);                                          // ssUnused
    add(checkBox(empty.size(), false, false));           // ssDisabled
    add(checkBox(empty.size(), true, true));             // ssChecked
    add(checkBox(empty.size(), false, true));            // ssUnChecked
    add(checkBox(empty.size(), true, false));            // ssGrayed
}

}  // namespace controls
