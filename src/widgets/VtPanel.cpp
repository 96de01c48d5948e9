/*
 * A filled container whose children are placed by the framework's alignment layout. The bevel
 * width becomes the widget's contents margins, and padding is the layout's own margins inside
 * that, so children sit within the drawn edge. Subclasses widen frameMargins and call
 * applyFrameMargins to reserve more room. paintEvent fills, draws the edge, then draws an elided
 * caption centred in the contents rect.
 */
#include "widgets/VtPanel.h"

#include <QPainter>

namespace widgets {

// Works for any widget, not only panels, and a child without a parent widget is left as it is.
void alignChild(QWidget* child, framework::Align align, int extent)
{
    QWidget* parent = child->parentWidget();
    if (!parent)
        return;
    framework::AlignLayout* layout = framework::AlignLayout::of(parent);
    layout->addWidget(child, align);
    if (extent >= 0)
        layout->setExtent(child, extent);
}

// The layout is fixed at construction, and padding() and setPadding() act on it.
TVtPanel::TVtPanel(QWidget* parent) : QWidget(parent), m_layout(framework::AlignLayout::of(this)) {}

void TVtPanel::setAlign(framework::Align align, int extent) { alignChild(this, align, extent); }

// Matches what paintEvent draws: one line for bvFlat and two nested frames for bvTiled.
int TVtPanel::bevelWidth(TVtBevel bevel)
{
    switch (bevel) {
    case TVtBevel::bvNone:
        return 0;
    case TVtBevel::bvFlat:
        return 1;
    case TVtBevel::bvTiled:
        return 2;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

void TVtPanel::setBevel(TVtBevel bevel)
{
    m_bevel = bevel;
    // Without new margins, children would overlap a wider edge or leave a gap where a narrower one
    // was.
    applyFrameMargins();
    update();
}

QMargins TVtPanel::frameMargins() const
{
    const int w = bevelWidth(m_bevel);
    return QMargins(w, w, w, w);
}

void TVtPanel::applyFrameMargins() { setContentsMargins(frameMargins()); }

QMargins TVtPanel::padding() const { return m_layout->contentsMargins(); }

void TVtPanel::setPadding(const QMargins& padding) { m_layout->setContentsMargins(padding); }

void TVtPanel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void TVtPanel::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void TVtPanel::setFontColor(const QColor& color)
{
    m_fontColor = color;
    update();
}

void TVtPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, m_color.isValid() ? m_color : palette().color(QPalette::Button));

    // Draws a rectangle outline with the top and left lines in the first colour and the bottom and
    // right lines in the second. QRect's right and bottom are inclusive, so on a 100 by 20 panel
    // the lines end at x 99 and y 19.
    auto frame = [&p](QRect box, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
    };
    const QPalette& pal = palette();
    switch (m_bevel) {
    case TVtBevel::bvNone:
        break;
    case TVtBevel::bvFlat:
        frame(r, pal.color(QPalette::Mid), pal.color(QPalette::Mid));
        break;
    case TVtBevel::bvTiled:
        frame(r, pal.color(QPalette::Light), pal.color(QPalette::Dark));
        // Inset by one pixel, giving the two-pixel edge that bevelWidth reports.
        frame(r.adjusted(1, 1, -1, -1), pal.color(QPalette::Midlight), pal.color(QPalette::Mid));
        break;
    }

    if (!m_caption.isEmpty()) {
        p.setPen(m_fontColor.isValid() ? m_fontColor : pal.color(QPalette::WindowText));
        p.setFont(font());
        // contentsRect leaves out all frame margins, so room a subclass reserves is also kept free
        // of the caption.
        const QRect inner = contentsRect();
        const QString text =
            fontMetrics().elidedText(m_caption, Qt::ElideRight, std::max(0, inner.width()));
        p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

}  // namespace widgets
