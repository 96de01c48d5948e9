/*
 * Filters the caption editor's keys and focus losses: Enter, Tab and Shift+Tab queue a
 * confirmation that commits the text and closes with a matching hint unless the subclass kept it
 * open, while a focus loss inside the program closes it reverting the cache.
 */
#include "framework/CaptionEditDelegate.h"

#include "framework/ErrorBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

#include <utility>

namespace framework {

bool CaptionEditDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        EndEditHint hint = NoHint;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            hint = SubmitModelCache;
            break;
        case Qt::Key_Tab:
            // With Tab editing turned off, Tab only confirms, the same as Enter.
            hint = m_tabEditsNext ? EditNextItem : SubmitModelCache;
            break;
        case Qt::Key_Backtab:
            hint = m_tabEditsNext ? EditPreviousItem : SubmitModelCache;
            break;
        default:
            return QStyledItemDelegate::eventFilter(object, event);
        }
        // Later, as Qt does: the editor is still inside its key event, and
        // the handler may show a message.
        QMetaObject::invokeMethod(
            this,
            [this, hint, guardedEditor = QPointer<QWidget>(editor)] {
                if (guardedEditor)
                    guarded([&] { confirm(guardedEditor, hint); });
            },
            Qt::QueuedConnection);
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        // Focus moving to the editor or one of its children is not a loss, so walk up from the new
        // focus widget.
        for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            if (w == editor)
                return false;
        }
        emit closeEditor(editor, RevertModelCache);
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void CaptionEditDelegate::confirm(QWidget* editor, EndEditHint hint)
{
    const QPointer<QWidget> alive(editor);
    // Cleared first so a stale request cannot keep this editor open.
    m_keepOpen = false;
    m_confirming = true;
    emit commitData(editor);
    m_confirming = false;
    // The handler may have shown a message meanwhile, while the view could
    // close the editor.
    if (!alive)
        return;
    // Reads and resets the flag at once, so the next confirmation starts without it.
    if (std::exchange(m_keepOpen, false)) {
        alive->setFocus(Qt::OtherFocusReason);
        return;
    }
    emit closeEditor(alive, hint);
}

}  // namespace framework
