#pragma once

#include <QStyledItemDelegate>

// How the in-place editor of a caption ends, shared by the list's and the
// tree's delegates. Only a confirmation hands the text on: Enter, or Tab and
// Shift+Tab (which may go on to edit the next or the previous item).
// Escape, a click elsewhere in the program and every end the view brings
// about (the current item moves, rows go) drop what was typed and keep the
// caption.
// Losing the focus to another window (a message about the name, another
// program) or to the editor's own menu keeps the editor open: it has the
// focus again when its window comes back. Qt's own delegate would take the
// text on any loss of focus, so a user who typed to find an item and
// clicked away found the item renamed.
//
// A subclass reads the editor in setModelData only while confirming(); it
// may call keepEditorOpen() there to refuse the text and leave the editor
// open with it. User-interface thread only.
namespace framework {

class CaptionEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    // True only inside the commit of a confirmed edit.
    bool confirming() const { return m_confirming; }
    void keepEditorOpen() const { m_keepOpen = true; }
    // Whether Tab and Shift+Tab go on to edit the next or previous item
    // after confirming, or only confirm.
    void setTabEditsNext(bool on) { m_tabEditsNext = on; }

private:
    void confirm(QWidget* editor, EndEditHint hint);

    bool m_confirming = false;
    bool m_tabEditsNext = true;
    mutable bool m_keepOpen = false;
};

}  // namespace framework
