/*
 * Draws the link label itself instead of through QLabel, eliding the caption on the right to fit
 * the contents width. Its minimum width is a single ellipsis, so layouts may shrink it that far.
 */
#include "widgets/VtLinkLabel.h"

#include <QPainter>

namespace widgets {

TVtLinkLabel::TVtLinkLabel(const QString& caption, QWidget* parent) : TVtLabel(caption, parent)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    setClickable(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize TVtLinkLabel::minimumSizeHint() const
{
    // It may be narrowed down to its ellipsis.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("\u2026")),
                 TVtLabel::minimumSizeHint().height());
}

QString TVtLinkLabel::shownText() const
{
    // The max(0, ...) keeps a negative contents width, with margins wider than the widget, away
    // from elidedText.
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, contentsRect().width()));
}

void TVtLinkLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    // Enabled, the link is drawn in the active highlight colour. Disabled, it uses the disabled
    // window-text colour and so reads as grey text.
    p.setPen(pal.color(group, isEnabled() ? QPalette::Highlight : QPalette::WindowText));
    p.setFont(font());
    p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}

}  // namespace widgets
