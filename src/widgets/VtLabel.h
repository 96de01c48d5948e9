#pragma once

#include <QColor>
#include <QLabel>

namespace widgets {

// The widget kit's label: plain text (a file name is never read as markup),
// alignment, word wrap, a font size in pixels, a text colour, the enabled
// state (a disabled label is drawn grey and ignores clicks) and a click
// event.
class TVtLabel : public QLabel {
    Q_OBJECT
public:
    explicit TVtLabel(const QString& caption = {}, QWidget* parent = nullptr);

    void setFontPixelSize(int pixels);
    void setBold(bool bold);

    // Colour of an enabled label's text; the disabled look stays the palette's.
    QColor fontColor() const;
    void setFontColor(const QColor& color);

    // A label that acts when clicked (a link, an action) is announced to a
    // screen reader as a link with a press action. Set before it is shown.
    bool clickable() const { return m_clickable; }
    void setClickable(bool on) { m_clickable = on; }
    // Raises clicked() as a left click would (an enabled label only).
    void click();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_clickable = false;
};

}  // namespace widgets
