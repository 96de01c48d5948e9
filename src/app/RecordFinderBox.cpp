// The "Open record…" field of the Additional Folders box.
#include "app/FileDeskForm3.h"

#include "app/RecordFinder.h"
#include "framework/AlignLayout.h"
#include "framework/ErrorBox.h"
#include "widgets/VtPanel.h"

#include <QShortcut>

namespace app {

void TForm3::CreateRecordFinder()
{
    RecordFinderField = new RecordFinder(Panel6, this);
    widgets::alignChild(RecordFinderField, framework::Align::Top, 21);
    framework::AlignLayout::of(Panel6)->setMargins(RecordFinderField, QMargins(0, 2, 0, 3));
    // The lambda reads RootFolder when called, so the finder gets the value current at its first
    // show and again in NoteOpened.
    RecordFinderField->RootOf = [this] { return RootFolder; };
    RecordFinderField->OnOpen = [this](const QString& folder) {
        // Typed and chosen: the user goes on working in that record.
        framework::guarded([&] { FocusPanel(OpenRecordPanel(folder)); });
    };
    // WindowShortcut makes Ctrl+L work from any widget in this window.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { FocusRecordFinder(); });
}

void TForm3::FocusRecordFinder()
{
    if (!RecordFinderField)
        return;
    RecordFinderField->setFocus(Qt::ShortcutFocusReason);
    // The old query is selected, so typing replaces it.
    RecordFinderField->selectAll();
}

void TForm3::NoteRecordOpened(const QString& folder)
{
    // Does nothing before CreateRecordFinder has made the field.
    if (RecordFinderField)
        RecordFinderField->NoteOpened(folder);
}

}  // namespace app
