/*
 * Paints a half-transparent, highlight-coloured rounded panel holding the pixmap and the caption,
 * with kPad around and between them. The hot spot sits in the middle of the pixmap, or at the
 * panel's left edge when there is none.
 */
#include "controls/views/DragPicture.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace controls {

namespace {

constexpr int kPad = 4;
constexpr int kMaxTextWidth = 240;

}  // namespace

DragPicture MakeDragPicture(const QPixmap& picture, const QString& text, int count, const QWidget& widget)
{
    QString caption = text;
    // Three objects with text "a.txt" give "a.txt (+ 2 more)". The count is added before eliding,
    // and ElideMiddle keeps the string's end.
    if (count > 1)
        caption = QStringLiteral("%1 (+ %2 more)").arg(text).arg(count - 1);
    if (picture.isNull() && caption.isEmpty())
        return {};
    const QFontMetrics metrics(widget.font());
    caption = metrics.elidedText(caption, Qt::ElideMiddle, kMaxTextWidth);
    const qreal ratio = picture.isNull() ? 1.0 : picture.devicePixelRatio();
    // Sizes are logical: a 64x64 pixmap at ratio 2 counts as 32x32, and the canvas below is scaled
    // back up by the ratio.
    const QSize image = picture.isNull() ? QSize() : (QSizeF(picture.size()) / ratio).toSize();
    const int textWidth = caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption);
    const int height = qMax(image.height(), metrics.height()) + 2 * kPad;
    // For a 32x32 picture, a 100-pixel caption and 16-pixel lines: height is max(32,16)+8=40 and
    // width is 4+32+4+100+4=144. The middle pad appears only when both parts do.
    const int width = kPad + image.width() + (image.isEmpty() || !textWidth ? 0 : kPad) + textWidth + kPad;

    QPixmap out(QSize(width, height) * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    const QPalette& palette = widget.palette();
    QColor panel = palette.color(QPalette::Highlight);
    panel.setAlpha(160);
    painter.setPen(Qt::NoPen);
    painter.setBrush(panel);
    painter.drawRoundedRect(QRectF(0, 0, width, height), 3, 3);
    int x = kPad;
    if (!picture.isNull()) {
        painter.drawPixmap(QPoint(x, (height - image.height()) / 2), picture);
        x += image.width() + kPad;
    }
    if (!caption.isEmpty()) {
        painter.setFont(widget.font());
        painter.setPen(palette.color(QPalette::HighlightedText));
        painter.drawText(QRect(x, 0, textWidth, height), Qt::AlignVCenter | Qt::AlignLeft, caption);
    }
    painter.end();
    const QPoint hotSpot = picture.isNull() ? QPoint(kPad, height / 2)
                                            : QPoint(kPad + image.width() / 2, height / 2);
    return {out, hotSpot};
}

}  // namespace controls
