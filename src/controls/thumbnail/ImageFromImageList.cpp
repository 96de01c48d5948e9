/*
 * A panel that paints one picture from an image list. It fills the background, draws the outer
 * bevel and then the inner bevel inward from the edges, and then draws the chosen picture at the
 * point ImagePosition gives. Each setter stores its value and asks for a repaint. The source
 * list's changed signal also repaints, and that connection moves to the new list when the list is
 * replaced.
 */
#include "controls/thumbnail/ImageFromImageList.h"

#include <QPainter>

#include <algorithm>

namespace controls {

TCustomZavImageFromImageList::TCustomZavImageFromImageList(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole rectangle itself, so Qt can skip erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCustomZavImageFromImageList::SetSourceImages(framework::ImageList* images)
{
    if (m_sourceImages == images)
        return;
    // Drops every connection from the old list to this widget, so its changes stop repainting
    // here.
    if (m_sourceImages)
        disconnect(m_sourceImages, nullptr, this, nullptr);
    m_sourceImages = images;
    if (images)
        connect(images, &framework::ImageList::changed, this, qOverload<>(&QWidget::update));
    update();
}

void TCustomZavImageFromImageList::SetShownImage(int index)
{
    m_shownImage = index;
    update();
}

void TCustomZavImageFromImageList::SetBevelInner(TZavBevelCut cut)
{
    m_bevelInner = cut;
    update();
}

void TCustomZavImageFromImageList::SetBevelOuter(TZavBevelCut cut)
{
    m_bevelOuter = cut;
    update();
}

void TCustomZavImageFromImageList::SetBevelWidth(int width)
{
    m_bevelWidth = std::max(1, width);
    update();
}

int TCustomZavImageFromImageList::BevelExtent() const
{
    // For example, both bevels set with width 2 take 4 pixels on each side.
    return (m_bevelInner != bvNone ? m_bevelWidth : 0) + (m_bevelOuter != bvNone ? m_bevelWidth : 0);
}

void TCustomZavImageFromImageList::SetColor(const QColor& colour)
{
    m_color = colour;
    update();
}

QPoint TCustomZavImageFromImageList::ImagePosition(QSize size) const
{
    // Integer division truncates towards zero, and a larger picture starts
    // at the corner: its right and bottom are cut, never its top-left.
    return {std::max(0, (width() - size.width()) / 2), std::max(0, (height() - size.height()) / 2)};
}

void TCustomZavImageFromImageList::DrawBevel(QPainter& painter, QRect& rect, TZavBevelCut cut) const
{
    if (cut == bvNone)
        return;
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor topLeft = cut == bvRaised ? light : dark;
    const QColor bottomRight = cut == bvRaised ? dark : light;
    // Each pass draws one ring and shrinks rect by a pixel on every side, and it stops early once
    // rect is too thin. The caller gets rect back shrunk, so the inner bevel starts inside the
    // outer one.
    for (int i = 0; i < m_bevelWidth && rect.width() > 1 && rect.height() > 1; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        rect.adjust(1, 1, -1, -1);
    }
}

void TCustomZavImageFromImageList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color.isValid() ? m_color : palette().color(QPalette::Button));
    QRect edge = rect();
    DrawBevel(painter, edge, m_bevelOuter);
    DrawBevel(painter, edge, m_bevelInner);
    framework::ImageList* images = m_sourceImages;
    // A disabled panel, or an index outside the list, shows only the background and the bevels.
    if (!isEnabled() || !images || m_shownImage < 0 || m_shownImage >= images->count())
        return;
    const QPoint at = ImagePosition(QSize(images->width(), images->height()));
    images->draw(painter, at.x(), at.y(), m_shownImage);
}

}  // namespace controls
