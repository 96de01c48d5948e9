#pragma once

#include <cstdint>
#include <memory>

namespace work {

// What a thread pool asks of the machine: the millisecond tick, the CPU load
// and the processor count. Tests give a pool a fake one to drive its growth
// rules without waiting or loading the machine.
class IPoolEnvironment {
public:
    virtual ~IPoolEnvironment() = default;
    // Milliseconds, wrapping at 2^32; only differences are used.
    virtual std::uint32_t TickCount() = 0;
    // 0..100.
    virtual int CpuUsagePercent() = 0;
    // At least 1.
    virtual int ProcessorCount() = 0;
};

// The real machine: TickCount, CpuUsagePercent and ProcessorCount of
// CpuUsage.h.
std::shared_ptr<IPoolEnvironment> SystemPoolEnvironment();

}  // namespace work
