#pragma once

#include "platform/fileops/FileOperationJournal.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;

// The undo and redo history of the file work done in one window (all its
// panels share it, and it outlives their navigation): what the file-work
// door and the makers of new objects record with an owner inside the
// window (platform::FileOperationJournal). Undo takes an entry back through
// the door, after checking that every object it touches is still what the
// work left (docs/platform.md "Undo"); a refusal names the object and
// changes nothing. An undone entry can be redone; new work clears what
// could be redone. Ctrl+Z and Ctrl+Shift+Z work anywhere in the window, and
// the panels' context menus show the same two actions.
namespace controls {

class FileWorkHistory final : public QObject {
    Q_OBJECT
public:
    // Becomes a child of `window` and listens for its work from now on.
    explicit FileWorkHistory(QWidget* window);
    ~FileWorkHistory() override;

    // The history of the window `widget` is in; none when it has none.
    static FileWorkHistory* of(const QWidget* widget);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    // "Undo Move of 3 items"; "Undo" when there is nothing to undo.
    QString undoText() const;
    QString redoText() const;
    // The actions with those texts, enabled when there is something to do.
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }

    // Records work done outside the engine once its objects are read, on a
    // thread of the global pool (a renamed folder's digest reads all of
    // it); dropped when `owner` is gone by then.
    static void recordInBackground(QWidget* owner, const QString& what, QList<platform::FileOperationStep> steps);

    // Starts taking back the last entry (or its undo) through the door;
    // false when there is none or a take-back is still running. finished()
    // tells how it went: a refused or failed entry stays where it was.
    bool undo();
    bool redo();

signals:
    void changed();
    // All of the entry was taken back.
    void finished(bool complete);

private:
    struct Entry {
        QString what;
        QList<platform::FileOperationStep> steps;
    };
    void record(QWidget* owner, const platform::FileOperationRecord& record);
    bool takeBack(QList<Entry>& from);
    void tookBack(bool undoing, const Entry& entry, const platform::FileOperationResult& result);
    static QString textOf(const QString& verb, const QList<Entry>& entries);
    void update();

    QPointer<QWidget> m_window;
    QList<Entry> m_undo, m_redo;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    int m_listener = 0;
    bool m_running = false;
};

}  // namespace controls
