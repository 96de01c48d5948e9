#include "platform/fileops/FileOperationCopy_p.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace platform::fileops {

namespace {

// A new folder's files are copied several at a time when there are this
// many, or at least two with this many bytes together.
constexpr std::size_t kParallelMinimumFiles = 8;
constexpr qint64 kParallelMinimumBytes = 4 << 20;

}  // namespace

// The files of a new folder are copied several at a time: many small files
// are dominated by per-file system calls and large ones by copying memory,
// and both overlap across cores. Only files that copy without any question
// are done here (always inside a folder under its hidden name, see
// recordMade); `done` marks them. A file with several links is left to the
// one-by-one copy, which keeps its links. The largest go first, so the
// threads end together. Progress is reported from this thread, also while
// the others copy; the helpers touch only their own results, the atomic
// counters and the cancel flag.
void CopyStep::copyFilesInParallel(const Node& node, FolderRef& from, FolderRef& into, std::vector<bool>& done)
{
    std::vector<std::size_t> files;
    qint64 total = 0;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const Node& child = node.children[i];
        if (S_ISREG(child.st.st_mode) && child.st.st_nlink < 2) {
            files.push_back(i);
            total += child.st.st_size;
        }
    }
    if (files.size() < 2 || (files.size() < kParallelMinimumFiles && total < kParallelMinimumBytes))
        return;
    // A folder that cannot be opened is reported by the one-by-one copy.
    const int sourceFd = from.fd(), destFd = into.fd();
    if (sourceFd < 0 || destFd < 0)
        return;
    std::stable_sort(files.begin(), files.end(), [&](std::size_t a, std::size_t b) {
        return node.children[a].st.st_size > node.children[b].st.st_size;
    });
    FileOperationProgress& progress = m_run.progress();
    const qint64 bytesBefore = progress.bytesDone;
    if (total >= kParallelMinimumBytes)
        progress.current = RunState::shown(node.children[files.front()].path);
    const std::thread::id engineThread = std::this_thread::get_id();
    const qint64 blockSize = m_run.settings().blockSize;
    std::atomic<std::size_t> next{0};
    std::atomic<qint64> bytes{0};
    std::vector<int> results(files.size(), -1);
    const auto publish = [&] {
        progress.bytesDone = bytesBefore + bytes.load();
        m_run.reportProgress();
    };
    auto work = [&] {
        for (;;) {
            const std::size_t k = next.fetch_add(1);
            if (k >= files.size() || m_run.cancelRequested())
                return;
            const Node& child = node.children[files[k]];
            results[k] = copyRegularFileDirect(
                sourceFd, child.cname(), destFd, child.cname(), blockSize,
                [&](qint64 n) {
                    bytes += n;
                    if (std::this_thread::get_id() == engineThread)
                        publish();
                    return !m_run.cancelRequested();
                },
                m_wholeOnly);
        }
    };
    m_run.workers().run(work, publish, std::chrono::milliseconds(std::max(10, m_run.settings().progressIntervalMs)));
    const Node* last = nullptr;
    qint64 kept = 0;
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (results[k] != 0)
            continue;  // not tried, or failed: done one by one, with questions
        const Node& child = node.children[files[k]];
        done[files[k]] = true;
        ++progress.itemsDone;
        kept += child.st.st_size;
        last = &child;
    }
    if (last)
        progress.current = RunState::shown(last->path);
    // Failed attempts counted bytes they did not keep; the retry counts again.
    progress.bytesDone = bytesBefore;
    m_run.addBytes(std::min(kept, bytes.load()));
}

}  // namespace platform::fileops
