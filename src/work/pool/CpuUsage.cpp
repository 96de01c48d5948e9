/*
 * Measures machine-wide CPU load from /proc/stat, and supplies the processor count and a
 * millisecond tick for the pool. ParseProcStat turns the first line into idle and total times, and
 * CpuUsageFromSamples turns two such samples into a percentage. TCpuUsageMeter keeps the previous
 * sample and the last answer under a mutex, and CpuUsagePercent wires one meter to the real file
 * and clock.
 */
#include "work/pool/CpuUsage.h"

#include <QFile>

#include <charconv>
#include <chrono>
#include <thread>

#include <sched.h>
#include <unistd.h>

namespace work {

int ProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask is tried first, then the count of online processors, then 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

std::uint32_t TickCount()
{
    using namespace std::chrono;
    // Truncating to 32 bits makes the value wrap about every 49.7 days, which is harmless because
    // only differences are used.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::optional<CpuTimes> ParseProcStat(std::string_view text)
{
    // The first line is "cpu  user nice system idle iowait irq softirq steal
    // guest guest_nice"; older kernels give fewer fields (at least four).
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.substr(0, 4) != "cpu " )
        return std::nullopt;
    line.remove_prefix(4);
    std::uint64_t fields[10] = {};
    int count = 0;
    while (count < 10) {
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        if (line.empty())
            break;
        std::uint64_t value = 0;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
        // A number must end at a space or at the line's end, so "12x" makes the whole line
        // invalid; fields past the tenth are ignored.
        if (ec != std::errc() || (ptr != line.data() + line.size() && *ptr != ' '))
            return std::nullopt;
        line.remove_prefix(static_cast<std::size_t>(ptr - line.data()));
        fields[count++] = value;
    }
    if (count < 4)
        return std::nullopt;
    CpuTimes t;
    // With only four fields, iowait is the zero that fields[4] was initialised to.
    t.idle = fields[3] + fields[4];
    // guest and guest_nice are already counted in user and nice.
    for (int i = 0; i < count && i < 8; ++i)
        t.total += fields[i];
    return t;
}

int CpuUsageFromSamples(const CpuTimes& previous, const CpuTimes& current)
{
    if (current.total <= previous.total)
        return 100;
    const double total = static_cast<double>(current.total - previous.total);
    const double idle = current.idle >= previous.idle ? static_cast<double>(current.idle - previous.idle) : 0.0;
    // Example: totals of 1000 then 1200 and idle times of 800 then 950 give 100 - 150/200*100 +
    // 0.5 = 25.5, answered as 25.
    const double usage = 100.0 - idle / total * 100.0 + 0.5;
    if (usage < 0)
        return 0;
    return usage > 100 ? 100 : static_cast<int>(usage);
}

TCpuUsageMeter::TCpuUsageMeter(Sampler sampler, Clock clock)
    : m_sampler(std::move(sampler)), m_clock(std::move(clock))
{
}

int TCpuUsageMeter::Percent()
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t now = m_clock();
    // Unsigned subtraction survives the tick wrap: a last tick of 4294967040 and a current tick of
    // 100 differ by 356, so the meter resamples.
    if (m_sampled && now - m_lastTick < kResampleInterval)
        return m_last;
    if (!m_sampled)
        m_previous = m_sampler();
    const std::optional<CpuTimes> current = m_sampler();
    int value = -1;
    if (m_previous && current)
        value = CpuUsageFromSamples(*m_previous, *current);
    m_previous = current;
    m_sampled = true;
    m_lastTick = now;
    m_last = value < 0 ? 0 : value;
    return m_last;
}

namespace {

std::optional<CpuTimes> readProcStat()
{
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readLine(4096);
    return ParseProcStat(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
}

}  // namespace

int CpuUsagePercent()
{
    static TCpuUsageMeter meter(readProcStat, TickCount);
    return meter.Percent();
}

}  // namespace work
