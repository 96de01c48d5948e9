#pragma once

#include <QLayout>
#include <QMargins>
#include <QList>

class QWidget;

namespace framework {

// Where a child sits in its parent: stacked against one edge, filling what
// the edge-aligned siblings leave (Client), or placed by hand (None).
enum class Align { None, Top, Bottom, Left, Right, Client };

// The alignment layout of the framework's forms and panels, so that a layout
// table of sizes can be followed to the pixel:
//  - the parent's area is the widget's contents rectangle (inside its bevel)
//    less the layout's contents margins (the parent's inner spacing);
//  - children are placed in the order Top, Bottom, Left, Right, Client; each
//    edge-aligned child takes its extent (height for Top/Bottom, width for
//    Left/Right) plus its margins off that side of the remaining area;
//  - siblings of the same alignment are stacked in the order of their
//    position (top or left coordinate; for Bottom and Right the far edge,
//    largest first), ties in the order they were added; a child added goes
//    after its siblings; after a pass every position is the one the child
//    was given, so the order stays stable and a child moved to 999 goes
//    after its siblings;
//  - a Client child gets the whole remaining area less its margins;
//  - explicitly hidden children take no space; None children are left alone.
// An auto-sized child takes its extent from its size hint (height for width
// when it wraps), like an auto-sized label.
class AlignLayout : public QLayout {
    Q_OBJECT
public:
    explicit AlignLayout(QWidget* parent = nullptr);
    ~AlignLayout() override;

    // The parent's alignment layout, installed first when it has none.
    // Raises EInvalidOperation when the parent has a layout of another kind.
    static AlignLayout* of(QWidget* parent);

    // Adds a child with an alignment. The extent starts as the child's
    // current height (Top/Bottom) or width (Left/Right); the child goes after
    // the siblings already there.
    void addWidget(QWidget* child, Align align);
    using QLayout::addWidget;

    void setAlign(QWidget* child, Align align);
    Align align(const QWidget* child) const;

    // Space kept free around the child (outside its geometry).
    void setMargins(QWidget* child, const QMargins& margins);
    QMargins margins(const QWidget* child) const;

    // Height of a Top/Bottom child, width of a Left/Right child.
    void setExtent(QWidget* child, int extent);
    int extent(const QWidget* child) const;

    void setAutoSize(QWidget* child, bool autoSize);
    bool autoSize(const QWidget* child) const;

    // The order key among siblings of the same alignment (see above).
    void setPosition(QWidget* child, int position);
    int position(const QWidget* child) const;

    // QLayout
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override;

private:
    struct Entry;
    Entry* find(const QWidget* child);
    const Entry* find(const QWidget* child) const;
    int extentFor(const Entry& entry, int available) const;
    static int orderKey(const Entry& entry);
    static bool takesSpace(const Entry& entry);
    void placeAfterSiblings(Entry* entry);

    QList<Entry*> m_entries;
    int m_sequence = 0;
};

}  // namespace framework
