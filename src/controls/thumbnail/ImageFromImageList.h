#pragma once

// TCustomZavImageFromImageList: a panel that paints one picture of an image
// list, centred in its client area (from the top-left corner when the
// picture is larger), over its colour and inside its bevels. It holds no
// child controls and no caption.
//
// User-interface thread only. The image list is not owned; a list that goes
// away is simply no longer painted.

#include "framework/ImageList.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace controls {

enum TZavBevelCut { bvNone, bvLowered, bvRaised };

class TCustomZavImageFromImageList : public QWidget {
    Q_OBJECT
public:
    explicit TCustomZavImageFromImageList(QWidget* parent = nullptr);

    framework::ImageList* SourceImages() const { return m_sourceImages; }
    void SetSourceImages(framework::ImageList* images);
    // Index of the picture painted; -1 paints none. Setting it repaints.
    int ShownImage() const { return m_shownImage; }
    void SetShownImage(int index);

    TZavBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TZavBevelCut cut);
    TZavBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TZavBevelCut cut);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int width);
    // The room the bevels take on each side.
    int BevelExtent() const;

    // The fill colour; invalid stands for the palette's button face.
    QColor Color() const { return m_color; }
    void SetColor(const QColor& colour);

    // Where the picture of `size` goes in the client area: centred, never
    // above or left of the corner.
    QPoint ImagePosition(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawBevel(class QPainter& painter, QRect& rect, TZavBevelCut cut) const;

    QPointer<framework::ImageList> m_sourceImages;
    int m_shownImage = -1;
    TZavBevelCut m_bevelInner = bvNone;
    TZavBevelCut m_bevelOuter = bvNone;
    int m_bevelWidth = 1;
    QColor m_color;
};

}  // namespace controls
