/*
 * A QLabel that shows plain text with a settable pixel size, weight and colour, and turns a
 * left-button release inside itself into clicked().
 */
#include "widgets/VtLabel.h"

#include "framework/ErrorBox.h"
#include "widgets/VtAccessible_p.h"

#include <QMouseEvent>

namespace widgets {

TVtLabel::TVtLabel(const QString& caption, QWidget* parent) : QLabel(parent)
{
    // The accessibility factory must exist before Qt asks for this label's interface, and repeated
    // calls add nothing because of call_once.
    installAccessibleFactory();
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setText(caption);
}

void TVtLabel::setFontPixelSize(int pixels)
{
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
}

void TVtLabel::setBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

QColor TVtLabel::fontColor() const { return palette().color(QPalette::Active, foregroundRole()); }

void TVtLabel::setFontColor(const QColor& color)
{
    // Active and Inactive are both set so the colour stays when the window loses focus, and
    // Disabled keeps the palette's grey.
    QPalette pal = palette();
    pal.setColor(QPalette::Active, foregroundRole(), color);
    pal.setColor(QPalette::Inactive, foregroundRole(), color);
    setPalette(pal);
}

void TVtLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A release outside the label cancels the click, as it does on a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

void TVtLabel::click()
{
    // Both the mouse and the accessible press action reach clicked() only through here, so both
    // obey the enabled check.
    if (isEnabled())
        framework::guarded([this] { emit clicked(); });
}

}  // namespace widgets
