#pragma once

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace controls {

class FileJobs;

// The job tracker a window shows under its panels: one row per running
// file operation that has taken longer than half a second, with its
// title, a progress bar, "3 of 20 items - 120 MB of 400 MB", the name
// being worked on, the rate and time left, and Pause/Resume and Cancel.
// Hidden while no work is shown. It reads the jobs at most every
// kRefreshMs, however often they change, so fast work never floods the
// window with repaints.
class FileJobsStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 100;

    explicit FileJobsStrip(FileJobs* jobs, QWidget* parent = nullptr);
    ~FileJobsStrip() override;

    // Tests: the clock the strip reads (milliseconds of a steady clock).
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // Reads the jobs now.
    void refresh();

    // The height the strip wants for its rows (0 when hidden).
    int wantedHeight() const;

signals:
    // The number of rows changed: the window gives the strip its height.
    void rowsChanged();

private:
    struct Row {
        QWidget* box = nullptr;
        QLabel* title = nullptr;
        QProgressBar* bar = nullptr;
        QLabel* amount = nullptr;
        QLabel* current = nullptr;
        QLabel* rate = nullptr;
        QPushButton* pause = nullptr;
        QPushButton* cancel = nullptr;
    };
    Row makeRow(int id);
    void fill(Row& row, int id);

    QPointer<FileJobs> m_jobs;
    QVBoxLayout* m_layout = nullptr;
    QHash<int, Row> m_rows;
    QTimer m_timer;
    std::function<qint64()> m_clock;
};

}  // namespace controls
