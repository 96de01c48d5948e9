/*
 * Tests the CPU-usage code in three layers: parsing the aggregate "cpu" line of /proc/stat into
 * idle and total ticks, turning two such samples into a busy percentage, and a meter that takes
 * samples through a read function and a clock it is given. The meter cases check that a call
 * within 200 ms of the last sample reuses the last answer without reading, and that a failed read,
 * or a sample with no earlier one to compare with, answers 0.
 */
#include "work/pool/CpuUsage.h"

#include <gtest/gtest.h>

#include <deque>

using work::CpuTimes;

TEST(CpuUsage, ParsesTheAggregateLineOfProcStat)
{
    const struct {
        const char* text;
        bool valid;
        std::uint64_t idle, total;
    } cases[] = {
        // user nice system idle iowait irq softirq steal guest guest_nice:
        // idle counts iowait; guest time is already inside user and nice.
        {"cpu  100 5 50 800 20 3 2 0 40 1\ncpu0 1 2 3 4\n", true, 820, 980},
        {"cpu 10 0 10 80\n", true, 80, 100},  // an old kernel's four fields
        {"cpu  10 0 10\n", false, 0, 0},
        {"cpu0 10 0 10 80 0\n", false, 0, 0},
        {"intr 1 2 3\n", false, 0, 0},
        {"cpu  10 x 10 80\n", false, 0, 0},
        {"", false, 0, 0},
    };
    // In the first case idle is 800 + 20 iowait = 820 and total is the first eight fields, 980,
    // leaving the guest 40 and 1 out. Three fields, a per-processor line, another line, a
    // non-number or empty text give no value.
    for (const auto& c : cases) {
        const auto t = work::ParseProcStat(c.text);
        ASSERT_EQ(t.has_value(), c.valid) << c.text;
        if (t) {
            EXPECT_EQ(t->idle, c.idle) << c.text;
            EXPECT_EQ(t->total, c.total) << c.text;
        }
    }
}

TEST(CpuUsage, UsageBetweenSamples)
{
    const struct {
        CpuTimes before, after;
        int percent;
    } cases[] = {
        {{100, 200}, {150, 300}, 50},
        {{100, 200}, {100, 300}, 100},
        {{100, 200}, {200, 300}, 0},
        {{0, 0}, {2, 3}, 33},      // 33.8 truncates
        {{0, 0}, {1, 200}, 100},   // 99.5 + 0.5 rounds up
        {{100, 200}, {100, 200}, 100},  // no time passed
    };
    // The answer is the busy share of the elapsed total: from 100/200 to 150/300, 50 of 100 ticks
    // were idle, giving 50. When no ticks elapsed, as in the last case, the answer is 100.
    for (const auto& c : cases)
        EXPECT_EQ(work::CpuUsageFromSamples(c.before, c.after), c.percent)
            << c.after.idle << "/" << c.after.total;
}

TEST(CpuUsage, MeterSamplesAtMostEvery200MsAndTreatsFailuresAsZero)
{
    std::deque<std::optional<CpuTimes>> samples = {
        CpuTimes{0, 0}, CpuTimes{50, 100},  // first call: two samples in a row
        CpuTimes{50, 200},                  // after 200 ms
        std::nullopt,                       // a failed read
        CpuTimes{100, 400},                 // no earlier sample to compare with
        CpuTimes{150, 500},
    };
    int reads = 0;
    std::uint32_t now = 1000;
    work::TCpuUsageMeter meter(
        [&]() -> std::optional<CpuTimes> {
            ++reads;
            auto s = samples.front();
            samples.pop_front();
            return s;
        },
        [&] { return now; });
    // The first call reads twice in a row: from 0/0 to 50/100, 50 of 100 ticks were idle, giving
    // 50.
    EXPECT_EQ(meter.Percent(), 50);
    EXPECT_EQ(reads, 2);
    now += 199;
    EXPECT_EQ(meter.Percent(), 50) << "too early: the last value";
    EXPECT_EQ(reads, 2);
    now += 1;
    // From 50/100 to 50/200, no idle ticks out of 100, giving 100.
    EXPECT_EQ(meter.Percent(), 100);
    now += 200;
    EXPECT_EQ(meter.Percent(), 0) << "a failed sample";
    now += 200;
    EXPECT_EQ(meter.Percent(), 0) << "nothing to compare with";
    now += 200;
    // From 100/400 to 150/500, 50 of 100 ticks were idle, giving 50 again.
    EXPECT_EQ(meter.Percent(), 50);
}

TEST(CpuUsage, RealMachineAnswersSaneValues)
{
    // Only the ranges can be checked on a real machine.
    EXPECT_GE(work::ProcessorCount(), 1);
    const int usage = work::CpuUsagePercent();
    EXPECT_GE(usage, 0);
    EXPECT_LE(usage, 100);
}
