/*
 * Binds the pool's environment interface to the real clock, CPU meter and processor count, and
 * gives every caller one shared instance.
 */
#include "work/pool/PoolEnvironment.h"

#include "work/pool/CpuUsage.h"

namespace work {
namespace {

class SystemEnvironment final : public IPoolEnvironment {
public:
    std::uint32_t TickCount() override { return work::TickCount(); }
    int CpuUsagePercent() override { return work::CpuUsagePercent(); }
    int ProcessorCount() override { return work::ProcessorCount(); }
};

}  // namespace

std::shared_ptr<IPoolEnvironment> SystemPoolEnvironment()
{
    static const auto environment = std::make_shared<SystemEnvironment>();
    return environment;
}

}  // namespace work
