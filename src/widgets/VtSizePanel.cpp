/*
 * A panel with a size bar on the edge that faces the rest of its parent, which resizes the panel
 * in the parent's AlignLayout while it is dragged. placeSizeBar runs on each resize and width
 * change: it picks the edge from the alignment, reserves the bar's width through frameMargins and
 * moves the bar there. The bar records the pointer and the extent on a left press and passes both
 * to dragTo on each move and on release.
 */
#include "widgets/VtSizePanel.h"

#include "framework/AlignLayout.h"

#include <QMouseEvent>
#include <QPainter>

namespace widgets {

using framework::Align;

namespace {

// Gives null without a parent or when the parent's layout is not an AlignLayout, and callers treat
// that as unaligned.
framework::AlignLayout* alignLayoutOf(const QWidget* parent)
{
    return parent ? qobject_cast<framework::AlignLayout*>(parent->layout()) : nullptr;
}

}  // namespace

TVtSizePanel::TVtSizePanel(QWidget* parent) : TVtPanel(parent), m_bar(new TVtSizeBar(this))
{
    m_bar->hide();
}

void TVtSizePanel::setSizeBarWidth(int width)
{
    m_sizeBarWidth = std::max(0, width);
    // Clearing the edge forces placeSizeBar to reapply the margins for the new width even when the
    // edge stays the same.
    m_barEdge = Align::None;
    placeSizeBar();
}

void TVtSizePanel::setSizeBarStyle(TVtSizeBarStyle style)
{
    m_sizeBarStyle = style;
    m_bar->update();
}

void TVtSizePanel::setHotSpotVisible(bool on)
{
    m_hotSpotVisible = on;
    m_bar->update();
}

Align TVtSizePanel::parentAlign() const
{
    framework::AlignLayout* layout = alignLayoutOf(parentWidget());
    return layout ? layout->align(this) : Align::None;
}

int TVtSizePanel::currentExtent() const
{
    const Align align = parentAlign();
    return align == Align::Left || align == Align::Right ? width() : height();
}

QMargins TVtSizePanel::frameMargins() const
{
    QMargins m = TVtPanel::frameMargins();
    // Only the edge holding the bar gets its width added, so children stay clear of the bar.
    switch (m_barEdge) {
    case Align::Left: m.setLeft(m.left() + m_sizeBarWidth); break;
    case Align::Right: m.setRight(m.right() + m_sizeBarWidth); break;
    case Align::Top: m.setTop(m.top() + m_sizeBarWidth); break;
    case Align::Bottom: m.setBottom(m.bottom() + m_sizeBarWidth); break;
    default: break;
    }
    return m;
}

void TVtSizePanel::resizeEvent(QResizeEvent* event)
{
    TVtPanel::resizeEvent(event);
    // A resize is when the parent's layout has placed the panel, so the alignment is checked again
    // here.
    placeSizeBar();
}

void TVtSizePanel::placeSizeBar()
{
    Align edge = Align::None;
    switch (parentAlign()) {
    case Align::Left: edge = Align::Right; break;
    case Align::Right: edge = Align::Left; break;
    case Align::Top: edge = Align::Bottom; break;
    case Align::Bottom: edge = Align::Top; break;
    default: break;
    }
    // A zero width hides the bar and gives its room back to the children.
    if (m_sizeBarWidth == 0)
        edge = Align::None;
    // Margins and cursor change only with the edge, but the geometry is set every time because the
    // size may have changed.
    if (edge != m_barEdge) {
        m_barEdge = edge;
        applyFrameMargins();
        m_bar->setCursor(edge == Align::Left || edge == Align::Right ? Qt::SplitHCursor : Qt::SplitVCursor);
    }
    const int b = m_sizeBarWidth;
    switch (edge) {
    case Align::Left: m_bar->setGeometry(0, 0, b, height()); break;
    // A 200-pixel-wide panel with a 5-pixel bar puts the bar at x 195 to 199.
    case Align::Right: m_bar->setGeometry(width() - b, 0, b, height()); break;
    case Align::Top: m_bar->setGeometry(0, 0, width(), b); break;
    case Align::Bottom: m_bar->setGeometry(0, height() - b, width(), b); break;
    default: break;
    }
    m_bar->setVisible(edge != Align::None);
    // Kept above the children, which are siblings that could cover it.
    m_bar->raise();
}

void TVtSizePanel::dragTo(const QPoint& globalPos, const QPoint& pressGlobal, int pressExtent)
{
    framework::AlignLayout* layout = alignLayoutOf(parentWidget());
    // A negative press extent means no left press began a drag: it starts at -1 and is reset on
    // release.
    if (!layout || pressExtent < 0)
        return;
    // Measured from the press, not from the last move. For example, a left panel pressed at x 300
    // with extent 150 and dragged to x 340 gets 190.
    const QPoint moved = globalPos - pressGlobal;
    int extent = pressExtent;
    switch (parentAlign()) {
    case Align::Left: extent += moved.x(); break;
    // A right or bottom panel has its bar on the left or top edge, so it grows as the bar moves
    // toward the parent's start.
    case Align::Right: extent -= moved.x(); break;
    case Align::Top: extent += moved.y(); break;
    case Align::Bottom: extent -= moved.y(); break;
    default: return;
    }
    layout->setExtent(this, std::max(m_minimumExtent, extent));
    // Applies the new extent now instead of at a later layout pass.
    layout->activate();
}

TVtSizeBar::TVtSizeBar(TVtSizePanel* panel) : QWidget(panel), m_panel(panel) {}

bool TVtSizeBar::vertical() const
{
    return m_panel->sizeBarEdge() == Align::Left || m_panel->sizeBarEdge() == Align::Right;
}

void TVtSizeBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));
    if (m_panel->sizeBarStyle() == TVtSizeBarStyle::sbsGroove) {
        // A shadow line with a light line beside it, along the middle.
        const bool v = vertical();
        // For a 5-pixel bar, at is 1, so the dark line is at 1 and the light line at 2.
        const int at = (v ? width() : height()) / 2 - 1;
        const int length = (v ? height() : width()) - 1;
        for (const auto& [offset, role] : {std::pair{0, QPalette::Mid}, {1, QPalette::Light}}) {
            p.setPen(pal.color(role));
            if (v)
                p.drawLine(at + offset, 0, at + offset, length);
            else
                p.drawLine(0, at + offset, length, at + offset);
        }
    }
    if (m_panel->hotSpotVisible()) {
        const int length = 40;
        // A 40-pixel grip centred along the bar, inset by one pixel across it.
        const QRect grip = vertical() ? QRect(1, (height() - length) / 2, width() - 2, length)
                                      : QRect((width() - length) / 2, 1, length, height() - 2);
        p.fillRect(grip, pal.color(QPalette::Mid));
    }
}

void TVtSizeBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressExtent = m_panel->currentExtent();
}

void TVtSizeBar::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        m_panel->dragTo(event->globalPosition().toPoint(), m_pressGlobal, m_pressExtent);
}

void TVtSizeBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_panel->dragTo(event->globalPosition().toPoint(), m_pressGlobal, m_pressExtent);
    // Ends the drag, since dragTo ignores a negative extent.
    m_pressExtent = -1;
}

}  // namespace widgets
