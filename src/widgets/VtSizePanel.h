#pragma once

#include "widgets/VtPanel.h"

namespace widgets {

enum class TVtSizeBarStyle {
    sbsNone,    // the bar takes its room but draws nothing
    sbsGroove,  // a sunken groove along the bar
};

class TVtSizeBar;

// The widget kit's size panel: a panel with a size bar along the edge that
// faces the rest of its parent (the right edge of a left-aligned panel, the
// bottom of a top-aligned one, ...). The bar runs the panel's whole length
// outside the children's area. Dragging it changes the panel's extent in its
// parent's alignment layout until the parent sets the extent again. A
// client-aligned or unaligned panel has no edge to move: it shows no bar and
// gives the room to its children.
// User-interface thread only.
class TVtSizePanel : public TVtPanel {
    Q_OBJECT
public:
    explicit TVtSizePanel(QWidget* parent = nullptr);

    int sizeBarWidth() const { return m_sizeBarWidth; }
    void setSizeBarWidth(int width);
    TVtSizeBarStyle sizeBarStyle() const { return m_sizeBarStyle; }
    void setSizeBarStyle(TVtSizeBarStyle style);
    // The hot spot is a grip drawn in the middle of the bar.
    bool hotSpotVisible() const { return m_hotSpotVisible; }
    void setHotSpotVisible(bool on);
    // A drag never makes the panel smaller than this.
    int minimumExtent() const { return m_minimumExtent; }
    void setMinimumExtent(int extent) { m_minimumExtent = extent; }

    // The edge the bar is on now (None: no bar shown).
    framework::Align sizeBarEdge() const { return m_barEdge; }
    TVtSizeBar* sizeBar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    QMargins frameMargins() const override;

private:
    friend class TVtSizeBar;
    // Follows the panel's alignment in its parent, which the parent's layout
    // shows only by placing the panel (the last panel turning client).
    void placeSizeBar();
    framework::Align parentAlign() const;
    int currentExtent() const;
    void dragTo(const QPoint& globalPos, const QPoint& pressGlobal, int pressExtent);

    TVtSizeBar* m_bar;
    int m_sizeBarWidth = 5;
    TVtSizeBarStyle m_sizeBarStyle = TVtSizeBarStyle::sbsNone;
    bool m_hotSpotVisible = true;
    int m_minimumExtent = 30;
    framework::Align m_barEdge = framework::Align::None;
};

// The size bar of a size panel: draws its style and carries the drag.
class TVtSizeBar : public QWidget {
    Q_OBJECT
public:
    explicit TVtSizeBar(TVtSizePanel* panel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool vertical() const;  // the bar runs top to bottom
    TVtSizePanel* m_panel;
    QPoint m_pressGlobal;
    int m_pressExtent = -1;
};

}  // namespace widgets
