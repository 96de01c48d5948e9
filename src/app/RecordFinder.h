#pragma once

#include "app/records/RecentRecords.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>

class QListWidget;
class QListWidgetItem;

namespace app {

class RecordIndex;
class RecordMatchList;

// The "Open record…" field: typing lists the matching records of the
// workspace root below it, best first, as many as fit the window; with the
// field empty and focused, the records opened last. Up and Down choose,
// Enter or a click opens the chosen one (the first unless another was
// chosen), Escape closes the list. The list lies over the window's other
// widgets and never takes the focus, so typing goes on in the field.
class RecordFinder : public QLineEdit {
    Q_OBJECT
public:
    // `list` goes into `overlay` (the window), above everything else there.
    RecordFinder(QWidget* parent, QWidget* overlay);
    ~RecordFinder() override;

    // Where the records are; read when the field is first shown.
    std::function<QString()> RootOf;
    // Opens the record folder (absolute) in its panel.
    std::function<void(const QString& folder)> OnOpen;

    // A record folder was opened, by whatever way: first among the recent.
    void NoteOpened(const QString& folder);

    RecordIndex* Index() const { return m_index; }
    QListWidget* MatchList() const;
    RecentRecords& Recent() { return m_recent; }
    // The records offered now: matches, or the recent ones.
    QStringList Shown() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void place(int rows);
    void hideList();
    void openRow(int row);
    void showLastChanges();
    int rowsThatFit() const;

    RecordIndex* m_index = nullptr;
    RecentRecords m_recent;
    QPointer<QWidget> m_overlay;
    // Owned by the window; gone first when the window goes.
    QPointer<RecordMatchList> m_list;
    QString m_root;
    bool m_started = false;
};

}  // namespace app
