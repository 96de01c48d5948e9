#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

namespace work {

// Processors this process may run on (its CPU affinity), 1 when unknown.
int ProcessorCount();

// Milliseconds since an arbitrary start, wrapping at 2^32 like the pool's
// tick arithmetic expects.
std::uint32_t TickCount();

// Cumulative CPU time of the whole machine in clock ticks, summed over all
// processors: idle (idle + iowait) and total (every field of the line).
struct CpuTimes {
    std::uint64_t idle = 0;
    std::uint64_t total = 0;
};

// Reads the aggregate "cpu" line of /proc/stat text; none when it is missing
// or malformed.
std::optional<CpuTimes> ParseProcStat(std::string_view text);

// Usage in percent between two samples: 100 - idle share + 0.5, truncated;
// 100 when no time passed; clamped to 0..100.
int CpuUsageFromSamples(const CpuTimes& previous, const CpuTimes& current);

// Machine-wide CPU usage, recomputed at most every 200 ms (the last value is
// answered in between). The first call has no earlier sample and samples
// twice in a row. A failed sample counts as -1 and is answered as 0.
class TCpuUsageMeter {
public:
    using Sampler = std::function<std::optional<CpuTimes>()>;
    using Clock = std::function<std::uint32_t()>;
    static constexpr std::uint32_t kResampleInterval = 200;  // ms

    TCpuUsageMeter(Sampler sampler, Clock clock);
    int Percent();

private:
    std::mutex m_mutex;
    Sampler m_sampler;
    Clock m_clock;
    std::optional<CpuTimes> m_previous;
    bool m_sampled = false;
    std::uint32_t m_lastTick = 0;
    int m_last = 0;
};

// The process-wide meter over /proc/stat.
int CpuUsagePercent();

}  // namespace work
