#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace platform {

// A process-wide service that tests (or the program) may replace, such as
// the launcher of documents or the runner of file operations; any thread
// may ask for the one in force.
template <typename Service>
class ReplaceableService {
public:
    // The replacement in force, else `standard`.
    std::shared_ptr<Service> get(const std::shared_ptr<Service>& standard)
    {
        std::lock_guard lock(m_lock);
        return m_replacement ? m_replacement : standard;
    }
    // Puts `replacement` in force (none: the standard again); returns the
    // previous replacement.
    std::shared_ptr<Service> replace(std::shared_ptr<Service> replacement)
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_replacement, std::move(replacement));
    }

private:
    std::mutex m_lock;
    std::shared_ptr<Service> m_replacement;
};

}  // namespace platform
