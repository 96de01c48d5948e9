#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

// Collects the rows whose pictures changed and reports them as few
// contiguous ranges, on a 0 ms timer or on flush(). Icons and thumbnails
// arrive one by one from workers; a list in list presentation lays out all
// its items again on every change report, so one report per row would cost
// a full layout per icon. User-interface thread only; the report callback
// runs guarded (an exception goes to the error box).
namespace framework {

class ListRowBatch : public QObject {
    Q_OBJECT
public:
    using Report = std::function<void(int first, int last)>;
    explicit ListRowBatch(Report report, QObject* parent = nullptr);

    void add(int row);
    // Reports what is pending now (before rows move or go away).
    void flush();
    // Forgets what is pending (the rows no longer mean the same items).
    void discard();
    bool isEmpty() const { return m_rows.empty(); }

    // Sorted, merged ranges [first, last] of the given rows.
    static std::vector<std::pair<int, int>> rangesOf(std::vector<int> rows);

private:
    Report m_report;
    std::vector<int> m_rows;
    QTimer m_timer;
};

}  // namespace framework
