#pragma once

#include "framework/AlignLayout.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

namespace widgets {

// How a panel's edge is drawn. The bevel takes room inside the panel: its
// children are laid out inside it.
enum class TVtBevel {
    bvNone,   // no edge
    bvFlat,   // a one-pixel line in the shadow colour
    bvTiled,  // a raised two-pixel tile edge
};

// The widget kit's panel: a filled container that lays its children out with
// the framework's alignment layout, optionally with a centred caption (a
// header strip).
class TVtPanel : public QWidget {
    Q_OBJECT
public:
    explicit TVtPanel(QWidget* parent = nullptr);

    // Places the panel in its parent's alignment layout.
    void setAlign(framework::Align align, int extent = -1);

    TVtBevel bevel() const { return m_bevel; }
    void setBevel(TVtBevel bevel);
    static int bevelWidth(TVtBevel bevel);

    // Inner spacing between the edge (inside the bevel) and the children.
    QMargins padding() const;
    void setPadding(const QMargins& padding);

    // The fill colour; invalid means the button-face colour of the palette.
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // Colour of the caption; invalid means the palette's window text.
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor& color);

    framework::AlignLayout* alignLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The room inside the edge that children never get (the bevel, and for
    // a subclass whatever else it draws there).
    virtual QMargins frameMargins() const;
    void applyFrameMargins();

private:
    framework::AlignLayout* m_layout;
    TVtBevel m_bevel = TVtBevel::bvNone;
    QColor m_color;
    QColor m_fontColor;
    QString m_caption;
};

// Puts a child into its parent's alignment layout with an extent (height of
// a Top/Bottom child, width of a Left/Right one); -1 keeps its current size.
void alignChild(QWidget* child, framework::Align align, int extent = -1);

}  // namespace widgets
