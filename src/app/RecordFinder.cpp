/*
 * Offers the records of the workspace root in a drop-down list painted over the window, under a
 * line edit. Typing, or a change in the RecordIndex, rebuilds the list through refresh. refresh
 * takes matches from the index, or the recent records when the field is empty and focused. It
 * fills rows that carry the name in kNameRole and a formatted last-change text in kChangeRole,
 * then places and raises the list and asks the index to read last changes. When those arrive,
 * showLastChanges updates only the texts that differ. The root is read once, on a zero-delay timer
 * after the first show, and openRow builds the absolute folder from it for OnOpen.
 */
#include "app/RecordFinder.h"

#include "app/records/RecordIndex.h"
#include "framework/ErrorBox.h"
#include "shell/PathShape.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <time.h>

namespace app {

namespace {

// Upper bound in pixels on the list's width; place takes the smaller of this and the room
// available.
constexpr int kWidestList = 360;
// rowsThatFit never asks the index for more matches than this, however tall the window.
constexpr int kMostRows = 20;
// Set only on real record rows. The "No record matches" placeholder has no name, which is how
// Shown, showLastChanges and openRow tell it apart.
constexpr int kNameRole = Qt::UserRole + 1;
// The formatted last change, empty until the index has read it.
constexpr int kChangeRole = Qt::UserRole + 2;

// An invalid time gives an empty text, which the delegate takes as "draw nothing on the right".
QString changeText(const QDateTime& time)
{
    return time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : QString();
}

// The name on the left, the last change on the right in the list's
// secondary colour; nothing is looked up while painting.
class MatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The normal item is drawn first, so the change text lies over its right side, 4 pixels in
        // from the edge.
        QStyledItemDelegate::paint(painter, option, index);
        const QString change = index.data(kChangeRole).toString();
        if (change.isEmpty())
            return;
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        // A selected row uses HighlightedText so the text stays readable on the highlight colour.
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->drawText(option.rect.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, change);
        painter->restore();
    }
};

}  // namespace

// The list of matches. With VANTREL_RECORD_PAINT_LOG set it writes, after
// each paint that first shows a new list, the query and the moment
// (CLOCK_MONOTONIC, milliseconds): what bench/compare-records times.
class RecordMatchList : public QListWidget {
public:
    explicit RecordMatchList(QWidget* parent) : QListWidget(parent)
    {
        const QString log = qEnvironmentVariable("VANTREL_RECORD_PAINT_LOG");
        if (!log.isEmpty()) {
            m_log.setFileName(log);
            // If the log file cannot be opened, the name is cleared and m_log stays closed, so
            // paintEvent writes nothing. Unbuffered sends each line to the file at once.
            if (!m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
                m_log.setFileName(QString());
        }
    }
    void filled(const QString& query)
    {
        // Marks the next paint as the one that first shows this list; refresh calls it just before
        // show.
        m_query = query;
        m_pending = true;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QListWidget::paintEvent(event);
        if (!m_pending || !m_log.isOpen())
            return;
        // Cleared before writing, so only the first paint after each fill is logged; repaints from
        // selection changes write nothing.
        m_pending = false;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // For example, tv_sec 12 and tv_nsec 345678000 give 12345.678.
        const double ms = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
        // One tab-separated line: milliseconds with three decimals, the row count (a placeholder
        // row included) and the query.
        m_log.write(QStringLiteral("%1\t%2\t%3\n").arg(ms, 0, 'f', 3).arg(count()).arg(m_query).toUtf8());
    }

private:
    QFile m_log;
    QString m_query;
    bool m_pending = false;
};

RecordFinder::RecordFinder(QWidget* parent, QWidget* overlay)
    : QLineEdit(parent), m_index(new RecordIndex(this)), m_overlay(overlay)
{
    setObjectName(QStringLiteral("RecordFinder"));
    setPlaceholderText(tr("Open record…"));
    setAccessibleName(tr("Open record"));
    setClearButtonEnabled(false);

    // The list is a child of the overlay, not of the field, so it can cover widgets outside the
    // field's rectangle. NoFocus keeps every keystroke in the field.
    m_list = new RecordMatchList(overlay);
    m_list->setObjectName(QStringLiteral("RecordMatches"));
    m_list->setAccessibleName(tr("Records"));
    m_list->setFocusPolicy(Qt::NoFocus);
    // Uniform sizes let place take row 0's size hint as every row's height.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setItemDelegate(new MatchDelegate(m_list));
    m_list->hide();

    m_recent.load();

    connect(this, &QLineEdit::textEdited, this, [this] { framework::guarded([this] { refresh(); }); });
    // Index changes rebuild the list only while the field has focus or the list is open, so a
    // background re-read never pops the list up.
    connect(m_index, &RecordIndex::changed, this, [this] {
        if (hasFocus() || m_list->isVisible())
            framework::guarded([this] { refresh(); });
    });
    connect(m_index, &RecordIndex::lastChangesRead, this, [this] { framework::guarded([this] { showLastChanges(); }); });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { framework::guarded([&] { openRow(m_list->row(item)); }); });
}

RecordFinder::~RecordFinder()
{
    // The list belongs to the window, which may outlive the field by a moment.
    delete m_list.data();
}

QListWidget* RecordFinder::MatchList() const { return m_list; }

void RecordFinder::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    // std::exchange returns the old flag, so only the first show goes on to read the root.
    if (std::exchange(m_started, true))
        return;
    // After the window's first paint: the root of a large workspace takes a
    // moment to read on a local volume.
    QTimer::singleShot(0, this, [this] {
        framework::guarded([this] {
            // Without RootOf the root stays empty, and openRow then opens nothing.
            m_root = RootOf ? shell::WithoutTrailingSlash(RootOf()) : QString();
            m_index->setRoot(m_root);
        });
    });
}

void RecordFinder::NoteOpened(const QString& folder)
{
    const QString path = shell::WithoutTrailingSlash(folder);
    // RootOf is asked afresh here, since a record may be opened before the field was ever shown;
    // m_root is only the fallback.
    const QString root = RootOf ? shell::WithoutTrailingSlash(RootOf()) : m_root;
    // Only folders directly below the root are noted. With root /w/VantrelFD,
    // "/w/VantrelFD/Alpha/" trims to a path whose parent is the root and counts;
    // "/w/VantrelFD/Alpha/sub" does not.
    if (root.isEmpty() || shell::ParentFolderOf(path) != root)
        return;
    // A failed write is only reported on stderr; the field goes on working.
    if (!m_recent.note(path))
        std::fprintf(stderr, "vantrelfd: %s could not be written.\n", qUtf8Printable(RecentRecords::defaultFile()));
}

QStringList RecordFinder::Shown() const
{
    QStringList names;
    for (int row = 0; row < m_list->count(); ++row) {
        const QString name = m_list->item(row)->data(kNameRole).toString();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

int RecordFinder::rowsThatFit() const
{
    if (!m_overlay)
        return 0;
    // The field's bottom edge in overlay coordinates. With an overlay 600 high, top 40, frame 1
    // and rows 20 high, (600-40-2)/20 = 27 is clamped to 20.
    const int top = mapTo(m_overlay, QPoint(0, height())).y();
    const int row = qMax(m_list->fontMetrics().height() + 4, 1);
    return qBound(1, (m_overlay->height() - top - 2 * m_list->frameWidth()) / row, kMostRows);
}

void RecordFinder::refresh()
{
    const QString query = text().trimmed();
    QStringList names;
    if (query.isEmpty()) {
        // An empty field without focus shows nothing at all.
        if (!hasFocus()) {
            hideList();
            return;
        }
        // The recent records still there; before the root has been read
        // they are taken at their word.
        for (const QString& path : m_recent.paths()) {
            if (shell::ParentFolderOf(path) != m_root)
                continue;
            const QString name = path.section(QLatin1Char('/'), -1);
            // Until the index has listed the root, recent names are not checked; afterwards a
            // recent record no longer in the index is dropped.
            if (!m_index->listed() || m_index->contains(name))
                names << name;
        }
    } else {
        names = m_index->match(query, rowsThatFit());
    }
    // Updates stay off while clearing and refilling, so no half-built list is painted.
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, m_list);
        item->setData(kNameRole, name);
        item->setData(Qt::AccessibleTextRole, name);
        const QString change = changeText(m_index->lastChange(name));
        item->setData(kChangeRole, change);
        if (!change.isEmpty())
            item->setData(Qt::AccessibleDescriptionRole, tr("Last change %1").arg(change));
    }
    // The placeholder appears only for a typed query; an empty field with no recent records hides
    // the list instead. Its text tells "nothing found" from "not read yet" by the index's listed
    // state.
    if (names.isEmpty() && !query.isEmpty()) {
        auto* none = new QListWidgetItem(m_index->listed() ? tr("No record matches") : tr("Reading the records…"),
                                         m_list);
        // Enabled but not selectable, so Up/Down and setCurrentRow cannot make it current.
        none->setFlags(Qt::ItemIsEnabled);
    }
    // The first row is made current so that Enter opens the best match unless another was chosen.
    if (!names.isEmpty())
        m_list->setCurrentRow(0);
    m_list->setUpdatesEnabled(true);
    if (m_list->count() == 0) {
        hideList();
        return;
    }
    // Sized to the rows actually present, which may be fewer than rowsThatFit.
    place(m_list->count());
    m_list->filled(query);
    m_list->show();
    m_list->raise();
    // The last changes come back by lastChangesRead, which runs showLastChanges on whatever rows
    // are shown then.
    m_index->readLastChanges(names);
}

void RecordFinder::place(int rows)
{
    if (!m_overlay)
        return;
    const QPoint at = mapTo(m_overlay, QPoint(0, height()));
    // Falls back to the font height plus 4 when row 0 has no size hint.
    const int row = m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) : m_list->fontMetrics().height() + 4;
    // At least the field's width or the room to the right, whichever is wider, but never over 360.
    // A field 200 wide at x 50 in an overlay 1000 wide gives max(200, 950) = 950, capped to 360.
    const int width = qMin(kWidestList, qMax(this->width(), m_overlay->width() - at.x()));
    m_list->setGeometry(at.x(), at.y(), width, rows * row + 2 * m_list->frameWidth());
}

void RecordFinder::hideList()
{
    m_list->hide();
    // Cleared as well as hidden, so Shown returns nothing and showLastChanges has no rows to
    // touch.
    m_list->clear();
}

void RecordFinder::showLastChanges()
{
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const QString name = item->data(kNameRole).toString();
        if (name.isEmpty())
            continue;
        const QString change = changeText(m_index->lastChange(name));
        // Only texts that changed are set, so a row whose text is unchanged is not touched.
        if (item->data(kChangeRole).toString() == change)
            continue;
        item->setData(kChangeRole, change);
        item->setData(Qt::AccessibleDescriptionRole, change.isEmpty() ? QString() : tr("Last change %1").arg(change));
    }
}

void RecordFinder::openRow(int row)
{
    QListWidgetItem* item = m_list->item(row);
    const QString name = item ? item->data(kNameRole).toString() : QString();
    // A row out of range gives a null item; the placeholder has no name. Either case, or a root
    // not yet read, opens nothing.
    if (name.isEmpty() || m_root.isEmpty())
        return;
    // The field is cleared and the list hidden before OnOpen runs, so the callback already sees
    // the finder closed.
    clear();
    hideList();
    if (OnOpen)
        OnOpen(m_root + QLatin1Char('/') + name);
}

void RecordFinder::keyPressEvent(QKeyEvent* event)
{
    const bool shown = m_list->isVisible() && m_list->count() > 0;
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // Up or Down on a closed list builds it first, e.g. the recent records for an empty field.
        if (!shown)
            refresh();
        if (m_list->isVisible()) {
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            // Clamped at both ends: Up on row 0 stays on 0, and Down with no current row (-1) goes
            // to 0.
            m_list->setCurrentRow(qBound(0, m_list->currentRow() + step, m_list->count() - 1));
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on an empty field with no list does nothing. Either way the key never reaches
        // QLineEdit.
        if (!text().trimmed().isEmpty() || shown) {
            // Typed faster than the list was shown: the best match of what is there.
            if (!shown)
                refresh();
            openRow(qMax(m_list->currentRow(), 0));
        }
        return;
    case Qt::Key_Escape:
        if (shown) {
            hideList();
            return;
        }
        // Escape with no list open falls through to QLineEdit.
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void RecordFinder::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Gaining focus with an empty field shows the recent records.
    framework::guarded([this] { refresh(); });
}

void RecordFinder::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A click on the list takes no focus; anything else closes it.
    if (event->reason() != Qt::PopupFocusReason && m_list)
        hideList();
}

}  // namespace app
