/*
 * Gathers changed row numbers and hands them to the report callback as sorted, merged inclusive
 * ranges, either on the next event-loop turn or when flush() is called. add() arms the single-shot
 * zero-interval timer, flush() drains the pending rows, and discard() drops them.
 */
#include "framework/ListRowBatch.h"

#include "framework/ErrorBox.h"

#include <algorithm>

namespace framework {

ListRowBatch::ListRowBatch(Report report, QObject* parent) : QObject(parent), m_report(std::move(report))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] { guarded([this] { flush(); }); });
}

void ListRowBatch::add(int row)
{
    m_rows.push_back(row);
    if (!m_timer.isActive())
        m_timer.start();
}

void ListRowBatch::flush()
{
    m_timer.stop();
    if (m_rows.empty())
        return;
    std::vector<int> rows;
    // Emptying m_rows before reporting means rows added from inside the callback start a new
    // batch.
    rows.swap(m_rows);
    for (const auto& [first, last] : rangesOf(std::move(rows)))
        m_report(first, last);
}

void ListRowBatch::discard()
{
    m_timer.stop();
    m_rows.clear();
}

std::vector<std::pair<int, int>> ListRowBatch::rangesOf(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<int, int>> ranges;
    for (const int row : rows) {
        // Duplicates fold into the range; rows 7,3,4,4,9 give [3,4],[7,7],[9,9].
        if (!ranges.empty() && row <= ranges.back().second + 1)
            ranges.back().second = std::max(ranges.back().second, row);
        else
            ranges.emplace_back(row, row);
    }
    return ranges;
}

}  // namespace framework
