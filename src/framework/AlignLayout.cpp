/*
 * A QLayout that docks each child to an edge of its parent or to the space left between them. Each
 * child has an alignment, margins, an extent (its height for Top and Bottom, its width for Left
 * and Right) and a position that orders it among siblings with the same alignment. setGeometry
 * places Top, Bottom, Left and Right children in that order, each taking a strip off the remaining
 * rectangle, and Client children last. It writes the coordinate it used back into each position,
 * so the next pass keeps that order. addWidget puts a new child after its same-aligned siblings,
 * while setAlign orders a child by where it sits now.
 */
#include "framework/AlignLayout.h"

#include "framework/Exceptions.h"

#include <QWidget>

#include <algorithm>
#include <array>

namespace framework {

struct AlignLayout::Entry {
    QLayoutItem* item = nullptr;
    Align align = Align::None;
    QMargins margins;
    // Thickness across the docking edge; used as is unless autoSize asks the widget's size hint
    // instead.
    int extent = 0;
    bool autoSize = false;
    // Coordinate along the docking axis (x for Left and Right, y for Top and Bottom), used only to
    // order siblings.
    int position = 0;
    // Order of adding, which breaks ties between equal positions.
    int sequence = 0;

    QWidget* widget() const { return item->widget(); }
};

namespace {

bool isVertical(Align a) { return a == Align::Top || a == Align::Bottom; }
bool isFarEdge(Align a) { return a == Align::Bottom || a == Align::Right; }
bool isHorizontal(Align a) { return a == Align::Left || a == Align::Right; }

// Client and None are not horizontal, so they read the height.
int currentExtent(const QWidget* w, Align a)
{
    if (!w)
        return 0;
    return isHorizontal(a) ? w->width() : w->height();
}

int currentPosition(const QWidget* w, Align a)
{
    if (!w)
        return 0;
    return isHorizontal(a) ? w->x() : w->y();
}

}  // namespace

AlignLayout::AlignLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    // The form decides its own size; the layout must not impose a minimum.
    setSizeConstraint(QLayout::SetNoConstraint);
}

AlignLayout::~AlignLayout()
{
    // The layout owns each entry and its item; deleting a QWidgetItem leaves its widget alive.
    for (Entry* e : m_entries) {
        delete e->item;
        delete e;
    }
}

AlignLayout* AlignLayout::of(QWidget* parent)
{
    if (auto* existing = qobject_cast<AlignLayout*>(parent->layout()))
        return existing;
    // Qt would refuse a second layout silently and the children would never
    // be placed.
    if (parent->layout())
        throw EInvalidOperation(QStringLiteral("Control '%1' is laid out by another layout")
                                    .arg(parent->objectName()));
    // Constructing with a parent installs this layout as the parent's layout.
    return new AlignLayout(parent);
}

AlignLayout::Entry* AlignLayout::find(const QWidget* child)
{
    for (Entry* e : m_entries)
        if (e->widget() == child)
            return e;
    return nullptr;
}

const AlignLayout::Entry* AlignLayout::find(const QWidget* child) const
{
    return const_cast<AlignLayout*>(this)->find(child);
}

void AlignLayout::addItem(QLayoutItem* item)
{
    auto* e = new Entry;
    e->item = item;
    // Items that reach the layout only through addItem keep Align::None, which setGeometry never
    // places and sizeHint never counts.
    e->sequence = m_sequence++;
    m_entries.append(e);
    invalidate();
}

void AlignLayout::addWidget(QWidget* child, Align align)
{
    // A child already in the layout is realigned, not added twice.
    if (find(child)) {
        setAlign(child, align);
        return;
    }
    addChildWidget(child);
    addItem(new QWidgetItem(child));
    Entry* e = m_entries.last();
    e->align = align;
    // The extent is read from the child's current size along the new axis: a Left child keeps its
    // width.
    e->extent = currentExtent(child, align);
    placeAfterSiblings(e);
}

int AlignLayout::orderKey(const Entry& e)
{
    // Far edges are negated so the child nearest that edge sorts first: a Bottom child at 300 with
    // extent 20 has key -320 and comes before one at 250 with extent 30, key -280.
    return isFarEdge(e.align) ? -(e.position + e.extent) : e.position;
}

void AlignLayout::placeAfterSiblings(Entry* entry)
{
    int last = -1;
    bool any = false;
    for (const Entry* e : m_entries) {
        if (e != entry && e->align == entry->align) {
            last = any ? std::max(last, orderKey(*e)) : orderKey(*e);
            any = true;
        }
    }
    // The new key is one past the largest sibling key, or 0 with none: Top siblings at 0 and 40
    // give 41.
    const int key = any ? last + 1 : 0;
    // For far edges the position is solved so that orderKey returns the key: siblings with keys
    // -320 and -280 give key -279, and with extent 20, position 259.
    entry->position = isFarEdge(entry->align) ? -key - entry->extent : key;
}

void AlignLayout::setAlign(QWidget* child, Align align)
{
    Entry* e = find(child);
    if (!e || e->align == align)
        return;
    // True when moving between the vertical and horizontal edges or to or from Client or None; Top
    // to Bottom keeps the extent already set.
    const bool axisChanged = isHorizontal(e->align) != isHorizontal(align)
                             || isVertical(e->align) != isVertical(align);
    e->align = align;
    if (axisChanged)
        e->extent = currentExtent(child, align);
    // The child keeps its place: it is ordered by where it is now.
    e->position = currentPosition(child, align);
    invalidate();
}

Align AlignLayout::align(const QWidget* child) const
{
    const Entry* e = find(child);
    return e ? e->align : Align::None;
}

void AlignLayout::setMargins(QWidget* child, const QMargins& margins)
{
    if (Entry* e = find(child)) {
        e->margins = margins;
        invalidate();
    }
}

QMargins AlignLayout::margins(const QWidget* child) const
{
    const Entry* e = find(child);
    return e ? e->margins : QMargins();
}

void AlignLayout::setExtent(QWidget* child, int extent)
{
    if (Entry* e = find(child)) {
        // Negative extents are stored as 0.
        e->extent = std::max(0, extent);
        invalidate();
    }
}

int AlignLayout::extent(const QWidget* child) const
{
    const Entry* e = find(child);
    return e ? e->extent : 0;
}

void AlignLayout::setAutoSize(QWidget* child, bool autoSize)
{
    if (Entry* e = find(child)) {
        e->autoSize = autoSize;
        invalidate();
    }
}

bool AlignLayout::autoSize(const QWidget* child) const
{
    const Entry* e = find(child);
    return e && e->autoSize;
}

void AlignLayout::setPosition(QWidget* child, int position)
{
    if (Entry* e = find(child)) {
        // For Bottom and Right the order comes from -(position + extent), not the raw position.
        e->position = position;
        invalidate();
    }
}

int AlignLayout::position(const QWidget* child) const
{
    const Entry* e = find(child);
    return e ? e->position : 0;
}

QLayoutItem* AlignLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries[index]->item : nullptr;
}

QLayoutItem* AlignLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    Entry* e = m_entries.takeAt(index);
    QLayoutItem* item = e->item;
    delete e;
    // Ownership of the returned item passes to the caller.
    invalidate();
    return item;
}

int AlignLayout::count() const { return int(m_entries.size()); }

Qt::Orientations AlignLayout::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}

bool AlignLayout::takesSpace(const Entry& e)
{
    // Only an explicitly hidden child is left out: a child added to a visible
    // parent counts before Qt gets round to showing it.
    const QWidget* w = e.widget();
    // Items without a widget take no space either.
    return w && !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

int AlignLayout::extentFor(const Entry& e, int available) const
{
    if (!e.autoSize)
        return e.extent;
    const QWidget* w = e.widget();
    if (!w)
        return e.extent;
    // An auto-sized Top or Bottom child gets the height that fits the available width when it can
    // report one; Left and Right use their hint's width and ignore the available space.
    if (isVertical(e.align))
        return w->hasHeightForWidth() ? w->heightForWidth(available) : w->sizeHint().height();
    return w->sizeHint().width();
}

void AlignLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QMargins pad = contentsMargins();
    int left = rect.x() + pad.left();
    int top = rect.y() + pad.top();
    int right = rect.x() + rect.width() - pad.right();    // exclusive
    int bottom = rect.y() + rect.height() - pad.bottom();  // exclusive

    // Stable order per alignment: by position (far edge first for Bottom and
    // Right), ties in the order the children were added.
    auto ordered = [this](Align a) {
        QList<Entry*> list;
        for (Entry* e : m_entries)
            if (e->align == a && takesSpace(*e))
                list.append(e);
        std::stable_sort(list.begin(), list.end(), [](const Entry* x, const Entry* y) {
            const int kx = orderKey(*x), ky = orderKey(*y);
            return kx != ky ? kx < ky : x->sequence < y->sequence;
        });
        return list;
    };

    // Sizes are clamped to 0 once the space runs out, and the coordinate used is kept as the new
    // position.
    auto place = [](Entry* e, int x, int y, int w, int h) {
        w = std::max(0, w);
        h = std::max(0, h);
        e->widget()->setGeometry(x, y, w, h);
        e->position = (e->align == Align::Left || e->align == Align::Right) ? x : y;
    };

    // Top and Bottom span the full width, Left and Right run between them, and Client gets the
    // rest: in 200x100 a Top of 20 and a Left of 50 give Top (0,0,200,20), Left (0,20,50,80) and
    // Client (50,20,150,80).
    for (Align a : std::array{Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
        for (Entry* e : ordered(a)) {
            const QMargins m = e->margins;
            // Recomputed for each child because the bounds shrink as edge children are placed.
            const int width = right - left - m.left() - m.right();
            const int height = bottom - top - m.top() - m.bottom();
            switch (a) {
            case Align::Top: {
                const int h = extentFor(*e, std::max(0, width));
                place(e, left + m.left(), top + m.top(), width, h);
                // The cursor moves past both margins as well as the child.
                top += m.top() + h + m.bottom();
                break;
            }
            case Align::Bottom: {
                const int h = extentFor(*e, std::max(0, width));
                place(e, left + m.left(), bottom - m.bottom() - h, width, h);
                bottom -= m.top() + h + m.bottom();
                break;
            }
            case Align::Left: {
                const int w = extentFor(*e, std::max(0, height));
                place(e, left + m.left(), top + m.top(), w, height);
                left += m.left() + w + m.right();
                break;
            }
            case Align::Right: {
                const int w = extentFor(*e, std::max(0, height));
                place(e, right - m.right() - w, top + m.top(), w, height);
                right -= m.left() + w + m.right();
                break;
            }
            case Align::Client:
                // Each Client child gets the same remaining rectangle.
                place(e, left + m.left(), top + m.top(), width, height);
                break;
            case Align::None:
                break;
            }
        }
    }
}

QSize AlignLayout::sizeHint() const
{
    // Built from the inside out: the client area first, then each edge child
    // wrapped around it in reverse placing order.
    int w = 0, h = 0;
    QList<const Entry*> edges;
    for (Align a : std::array{Align::Top, Align::Bottom, Align::Left, Align::Right})
        for (const Entry* e : m_entries)
            if (e->align == a && takesSpace(*e))
                edges.append(e);
    // Client children set the starting size: the largest hint plus margins.
    for (const Entry* e : m_entries) {
        if (e->align == Align::Client && takesSpace(*e)) {
            const QSize s = e->item->sizeHint();
            w = std::max(w, s.width() + e->margins.left() + e->margins.right());
            h = std::max(h, s.height() + e->margins.top() + e->margins.bottom());
        }
    }
    // Walking the edges backwards wraps each around what lies inside it: a client of 100x50 with a
    // Left of extent 30 then a Top of extent 20 and hint width 80 gives 130x50, then 130x70.
    for (auto it = edges.crbegin(); it != edges.crend(); ++it) {
        const Entry* e = *it;
        const QMargins m = e->margins;
        const QSize s = e->item->sizeHint();
        if (isVertical(e->align)) {
            h += m.top() + extentFor(*e, std::max(w, s.width())) + m.bottom();
            w = std::max(w, s.width() + m.left() + m.right());
        } else {
            w += m.left() + extentFor(*e, std::max(h, s.height())) + m.right();
            h = std::max(h, s.height() + m.top() + m.bottom());
        }
    }
    const QMargins pad = contentsMargins();
    return QSize(w + pad.left() + pad.right(), h + pad.top() + pad.bottom());
}

QSize AlignLayout::minimumSize() const
{
    const QMargins pad = contentsMargins();
    // Only the padding is asked for, so the parent can shrink to nothing, as SetNoConstraint
    // allows.
    return QSize(pad.left() + pad.right(), pad.top() + pad.bottom());
}

}  // namespace framework
