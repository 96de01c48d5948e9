/*
 * A toolbar panel with a row of left-aligned TVtToolButtons and a right-aligned more button.
 * arrangeOverflow runs on each resize and button change; it hides the buttons that do not fit and
 * remembers them. The more menu is rebuilt from that list whenever it opens, and its actions click
 * the hidden buttons. Buttons take the toolbar's image list unless given their own, and their size
 * and caption mode follow the toolbar.
 */
#include "widgets/VtToolBar.h"

#include "framework/AlignLayout.h"
#include "framework/ImageList.h"
#include "widgets/VtToolButtonAccessible_p.h"

#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace widgets {

using framework::Align;

TVtToolButton::TVtToolButton(QWidget* parent) : QToolButton(parent)
{
    installToolButtonAccessibility();
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFocusPolicy(Qt::NoFocus);
}

void TVtToolButton::setStyle(TVtToolButtonStyle style)
{
    m_style = style;
    // Only tbsCheck buttons toggle, which decides what down() and setDown() act on.
    setCheckable(style == TVtToolButtonStyle::tbsCheck);
    const bool spacer = style == TVtToolButtonStyle::tbsSeparator;
    setEnabled(!spacer);
    // A spacer is decoration: it takes no clicks, and a screen reader hears
    // a separator.
    setAttribute(Qt::WA_TransparentForMouseEvents, spacer);
    // The separator's narrower size hint must reach the layout.
    updateGeometry();
    update();
}

void TVtToolButton::setImageIndex(int index)
{
    m_imageIndex = index;
    updatePicture();
}

void TVtToolButton::setHint(const QString& hint)
{
    m_hint = hint;
    setToolTip(hint);
    // The hint wins as the accessible name and the caption is used when there is no hint.
    // setCaption keeps the same rule.
    setAccessibleName(hint.isEmpty() ? m_caption : hint);
}

void TVtToolButton::setCaption(const QString& caption)
{
    m_caption = caption;
    setText(caption);
    if (m_hint.isEmpty())
        setAccessibleName(caption);
}

// A check button counts as down while it is checked; any other button only while it is pressed.
bool TVtToolButton::down() const { return isCheckable() ? isChecked() : isDown(); }

void TVtToolButton::setDown(bool down)
{
    if (isCheckable())
        setChecked(down);
    else
        QToolButton::setDown(down);
}

void TVtToolButton::setImages(framework::ImageList* images)
{
    m_images = images;
    updatePicture();
}

// A button without its own list uses the list of the toolbar it sits on, and any other parent
// gives none.
framework::ImageList* TVtToolButton::images() const
{
    if (m_images)
        return m_images;
    auto* bar = qobject_cast<TVtToolBar*>(parentWidget());
    return bar ? bar->images() : nullptr;
}

void TVtToolButton::setColor(const QColor& colour)
{
    m_color = colour;
    update();
}

void TVtToolButton::updatePicture()
{
    framework::ImageList* list = images();
    // A negative index or no list clears the icon, and the icon size follows the list's image
    // size.
    setIcon(list && m_imageIndex >= 0 ? list->icon(m_imageIndex) : QIcon());
    if (list)
        setIconSize(QSize(list->width(), list->height()));
}

QSize TVtToolButton::sizeHint() const
{
    if (m_style == TVtToolButtonStyle::tbsSeparator)
        return QSize(TVtToolBar::kSeparatorWidth, QToolButton::sizeHint().height());
    return QToolButton::sizeHint();
}

void TVtToolButton::paintEvent(QPaintEvent* event)
{
    if (m_style == TVtToolButtonStyle::tbsSeparator) {
        QPainter p(this);
        // Two lines, dark then light, run down the middle with two pixels spare at top and bottom.
        // On a 10 by 24 separator they lie at x 4 and 5, from y 2 to 21.
        const int x = width() / 2 - 1;
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(x, 2, x, height() - 3);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(x + 1, 2, x + 1, height() - 3);
        return;
    }
    // The colour is filled first, and the style's own drawing goes on top of it.
    if (m_color.isValid()) {
        QPainter p(this);
        p.fillRect(rect(), m_color);
    }
    QToolButton::paintEvent(event);
}

TVtToolBar::TVtToolBar(QWidget* parent) : TVtPanel(parent)
{
    // The base constructor applies no margins, so without this the two groove rows would be free
    // for buttons.
    applyFrameMargins();
    setAccessibleName(QStringLiteral("Toolbar"));
    m_moreMenu = new QMenu(this);
    m_moreMenu->setObjectName(QStringLiteral("moreMenu"));
    // Filled only as it opens, so the menu always matches the current overflow.
    connect(m_moreMenu, &QMenu::aboutToShow, this, [this] { fillMoreMenu(); });
    m_more = new QToolButton(this);
    m_more->setObjectName(QStringLiteral("moreButton"));
    m_more->setText(QStringLiteral("\u00BB"));
    m_more->setToolTip(tr("More buttons"));
    m_more->setAccessibleName(tr("More buttons"));
    m_more->setAutoRaise(true);
    m_more->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setMenu(m_moreMenu);
    // The row's buttons take no focus; this one must, or the keyboard
    // could not reach what it holds.
    m_more->setFocusPolicy(Qt::TabFocus);
    alignLayout()->addWidget(m_more, Align::Right);
    // The same width arrangeOverflow subtracts from the room when the row overflows.
    alignLayout()->setExtent(m_more, kMoreWidth);
    m_more->setFixedHeight(m_buttonSize.height());
    // Only arrangeOverflow shows it.
    m_more->hide();
}

void TVtToolBar::resizeEvent(QResizeEvent* event)
{
    TVtPanel::resizeEvent(event);
    arrangeOverflow();
}

void TVtToolBar::arrangeOverflow()
{
    // Buttons someone else hid are no part of the row.
    auto shown = [this](TVtToolButton* b) {
        // A button counts if this code hid it for overflow, or if it was never hidden explicitly.
        // The explicit show/hide flag tells a deliberate hide apart from a child that has not been
        // shown yet.
        return m_overflowed.contains(b) || !(b->isHidden() && b->testAttribute(Qt::WA_WState_ExplicitShowHide));
    };
    auto extentOf = [this](TVtToolButton* b) {
        return b->style() == TVtToolButtonStyle::tbsSeparator ? kSeparatorWidth : m_buttonSize.width();
    };
    // The contents rect already leaves out the bevel and the groove rows.
    const int room = contentsRect().width();
    int total = 0;
    for (TVtToolButton* b : m_buttons)
        if (shown(b))
            total += extentOf(b);
    const bool overflow = total > room;
    // The more button takes room only when the row overflows, otherwise the whole width is for
    // buttons.
    const int limit = overflow ? room - kMoreWidth : room;
    QList<TVtToolButton*> overflowed;
    int used = 0;
    for (TVtToolButton* b : m_buttons) {
        if (!shown(b))
            continue;
        // Once one button misses, every later one overflows too, so no narrower button after it is
        // squeezed in. With a limit of 80 and buttons 30 wide, two fit at 60; the third would
        // reach 90, so it and all after it overflow.
        const bool fits = overflowed.isEmpty() && used + extentOf(b) <= limit;
        if (fits)
            used += extentOf(b);
        else
            overflowed.append(b);
    }
    // A separator that would end the row goes with the buttons after it.
    for (int i = m_buttons.size() - 1; i >= 0 && overflow; --i) {
        TVtToolButton* b = m_buttons[i];
        if (!shown(b) || overflowed.contains(b))
            continue;
        if (b->style() != TVtToolButtonStyle::tbsSeparator)
            break;
        overflowed.prepend(b);
    }
    // Buttons hidden by others are left untouched.
    for (TVtToolButton* b : m_buttons)
        if (shown(b))
            b->setVisible(!overflowed.contains(b));
    // Remembered so that shown() still counts these buttons on the next pass, although they are
    // now hidden.
    m_overflowed = overflowed;
    m_more->setVisible(overflow);
}

void TVtToolBar::fillMoreMenu()
{
    m_moreMenu->clear();
    bool separatorDue = false;
    for (TVtToolButton* b : m_overflowed) {
        // A separator becomes a menu line only when an item came before it and another follows.
        // The menu therefore never starts or ends with a line, and runs of separators give one.
        if (b->style() == TVtToolButtonStyle::tbsSeparator) {
            separatorDue = !m_moreMenu->isEmpty();
            continue;
        }
        if (separatorDue)
            m_moreMenu->addSeparator();
        separatorDue = false;
        QAction* action = m_moreMenu->addAction(b->icon(), b->hint().isEmpty() ? b->caption() : b->hint());
        action->setObjectName(b->objectName());
        action->setEnabled(b->isEnabled());
        action->setCheckable(b->isCheckable());
        action->setChecked(b->isChecked());
        // The QPointer turns null if the button is deleted before the queued call runs.
        QPointer<TVtToolButton> target = b;
        // Clicked after the menu closed: the button's handler may open a
        // dialog of its own.
        connect(action, &QAction::triggered, this, [target] {
            QMetaObject::invokeMethod(
                target.data(), [target] {
                    // Checked again when the call runs, since the button may have been disabled or
                    // deleted meanwhile.
                    if (target && target->isEnabled())
                        target->click();
                },
                Qt::QueuedConnection);
        });
    }
}

QMargins TVtToolBar::frameMargins() const
{
    // The groove along the top edge.
    QMargins m = TVtPanel::frameMargins();
    // Two rows, matching the two lines paintEvent draws at y 0 and 1.
    m.setTop(m.top() + 2);
    return m;
}

void TVtToolBar::setImages(framework::ImageList* images)
{
    m_images = images;
    for (TVtToolButton* b : m_buttons)
        b->setImages(nullptr);  // picks the toolbar's list again
}

void TVtToolBar::setButtonSize(const QSize& size)
{
    m_buttonSize = size;
    // Each button gets the new width as its layout extent and the new height. The row is then
    // rearranged because widths changed.
    for (TVtToolButton* b : m_buttons)
        place(b);
    m_more->setFixedHeight(size.height());
    arrangeOverflow();
}

void TVtToolBar::setShowCaptions(bool on)
{
    m_showCaptions = on;
    for (TVtToolButton* b : m_buttons)
        b->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

void TVtToolBar::place(TVtToolButton* button)
{
    const bool spacer = button->style() == TVtToolButtonStyle::tbsSeparator;
    alignLayout()->setExtent(button, spacer ? kSeparatorWidth : m_buttonSize.width());
    button->setFixedHeight(m_buttonSize.height());
}

TVtToolButton* TVtToolBar::addButton(const QString& name, const QString& hint, int imageIndex, const QString& caption,
                                     TVtToolButtonStyle style)
{
    auto* button = new TVtToolButton(this);
    button->setObjectName(name);
    // The style is set first so that place() below sees whether this is a separator.
    button->setStyle(style);
    button->setCaption(caption);
    button->setHint(hint);
    button->setImageIndex(imageIndex);
    button->setToolButtonStyle(m_showCaptions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    alignLayout()->addWidget(button, Align::Left);
    place(button);
    m_buttons.append(button);
    // A new button may push others into overflow at once, without waiting for a resize.
    arrangeOverflow();
    return button;
}

TVtToolButton* TVtToolBar::addSeparator()
{
    // A separator is a disabled button with no name, text or image.
    return addButton(QString(), QString(), -1, QString(), TVtToolButtonStyle::tbsSeparator);
}

void TVtToolBar::paintEvent(QPaintEvent* event)
{
    // The panel's fill and bevel come first, and the groove goes over the top two rows that
    // frameMargins keeps free.
    TVtPanel::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width() - 1, 0);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, 1, width() - 1, 1);
}

}  // namespace widgets
