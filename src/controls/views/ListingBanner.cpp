/*
 * Shows a strip over the top of its parent list: either a loading line with a Stop button, or a
 * message line without one. ShowLoading keeps the folder name and note so that CountItems can
 * rebuild the line with a new count. A non-null stop callback marks the loading line as the one
 * showing; ShowMessage and Dismiss clear it. An event filter on the parent keeps the strip as wide
 * as the list whenever the list is resized.
 */
#include "controls/views/ListingBanner.h"

#include "shell/PathText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace controls {

ListingBanner::ListingBanner(QWidget* list) : QFrame(list), m_text(new QLabel(this)), m_stop(new QPushButton(this))
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    m_text->setForegroundRole(QPalette::ToolTipText);
    m_stop->setText(QStringLiteral("Stop"));
    m_stop->setAccessibleDescription(QStringLiteral("Stop reading the folder"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 2, 2);
    row->addWidget(m_text, 1);
    row->addWidget(m_stop);
    // Dismiss clears m_onStop, so the callback must be moved out first or it would be lost. Moving
    // it out also means a callback that calls ShowLoading again keeps the new callback it sets.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        // The handler may replace this banner's line: take it first.
        std::function<void()> stop = std::move(m_onStop);
        Dismiss();
        if (stop)
            stop();
    });
    // Needed so that eventFilter sees the list's resize events and can refit the strip.
    list->installEventFilter(this);
    hide();
}

void ListingBanner::ShowLoading(const QString& folderName, int itemsSoFar, const QString& note,
                                std::function<void()> stop)
{
    m_folderName = folderName;
    m_note = note;
    showLoadingText(itemsSoFar);
    m_onStop = std::move(stop);
    m_stop->show();
    place();
    show();
    raise();
}

void ListingBanner::CountItems(int itemsSoFar)
{
    // Only a loading line takes counts: after ShowMessage the callback is null, so a late count
    // cannot overwrite an error line.
    if (isVisible() && m_onStop)
        showLoadingText(itemsSoFar);
}

void ListingBanner::showLoadingText(int itemsSoFar)
{
    // For example, "Docs" with 42 items and a note gives "Loading… Docs (42 items so far) — note";
    // a count of zero or less leaves out the part in brackets.
    QString text = QStringLiteral("Loading\u2026 %1").arg(m_folderName);
    if (itemsSoFar > 0)
        text += QStringLiteral(" (%1 items so far)").arg(itemsSoFar);
    if (!m_note.isEmpty())
        text += QStringLiteral(" \u2014 ") + m_note;
    m_text->setText(text);
}

void ListingBanner::ShowUnreadable(const QString& folderName, int error)
{
    ShowMessage(QStringLiteral("\"%1\" cannot be read: %2").arg(folderName, shell::SysErrorText(error)));
}

void ListingBanner::ShowMessage(const QString& text)
{
    m_text->setText(text);
    m_onStop = nullptr;
    m_stop->hide();
    place();
    show();
    raise();
}

void ListingBanner::Dismiss()
{
    m_onStop = nullptr;
    hide();
}

// A hidden strip reports empty text, even though the label keeps its last line.
QString ListingBanner::Text() const { return isVisible() ? m_text->text() : QString(); }

bool ListingBanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

void ListingBanner::place()
{
    const auto* list = parentWidget();
    // Sits at the parent's top-left corner, takes the parent's full width and uses its own
    // preferred height.
    setGeometry(0, 0, list->width(), sizeHint().height());
}

}  // namespace controls
