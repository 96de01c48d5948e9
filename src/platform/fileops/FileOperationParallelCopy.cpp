#include "platform/fileops/FileOperationCopy_p.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace platform::fileops {

namespace {

// A new tree's files are copied several at a time when there are this
// many, or at least two with this many bytes together.
constexpr std::size_t kParallelMinimumFiles = 8;
constexpr qint64 kParallelMinimumBytes = 4 << 20;
// The threads take files in runs of up to this many, or until the run
// holds this many bytes (a large file is a run of its own, so the large
// files of one folder still spread over all threads).
constexpr std::size_t kRunFiles = 32;
constexpr qint64 kRunBytes = 1 << 20;

// The files of one folder of the tree, and where its copy is.
struct FolderFiles {
    const Node* folder;
    QByteArray dest;
    std::vector<const Node*> files;
    qint64 bytes = 0;
};

struct Run {
    std::size_t folder;
    std::size_t begin, end;  // into the flat list of files
    qint64 bytes;
};

bool copiesAhead(const Node& child) { return S_ISREG(child.st.st_mode) && child.st.st_nlink < 2; }

}  // namespace

// The files of a new tree are copied several at a time, all of them in one
// go rather than folder by folder: many small files are dominated by
// per-file system calls and large ones by copying memory, and both overlap
// across cores, while every hand-over between the threads costs a wake-up
// and, on a busy machine, a wait for a core. The tree's folders are made
// first (inside the hidden build nobody else makes names), then the
// threads take runs of files, each in a folder of its own, so no thread
// waits for another at each folder. Only files that copy without any question are done here;
// `m_copiedAhead` marks them and the folders made, and the walk that
// follows does the rest (links, special files, files that failed, with
// their questions) and each folder's own metadata after its contents. A
// file with several links is left to that walk, which keeps its links.
// Progress is reported from this thread, also while the others copy, and
// names a file of the run this thread copies; the helpers touch only their
// own results, the atomic counters and the cancel flag.
void CopyStep::copyFilesAhead(const Node& root, const QByteArray& build)
{
    std::vector<FolderFiles> folders;
    std::size_t fileCount = 0;
    qint64 total = 0;
    // Depth first, parents before children: a folder is made into its
    // parent's copy, which is made by then.
    std::vector<std::pair<const Node*, QByteArray>> pending{{&root, build}};
    while (!pending.empty()) {
        auto [node, dest] = std::move(pending.back());
        pending.pop_back();
        if (node->listError)
            continue;  // asked about by the walk, which copies what was listed
        FolderFiles entry{node, dest, {}, 0};
        bool hasFolders = false;
        for (const Node& child : node->children) {
            if (copiesAhead(child)) {
                entry.files.push_back(&child);
                entry.bytes += child.st.st_size;
                total += child.st.st_size;
            } else if (child.isDir()) {
                hasFolders = true;
            }
        }
        if (hasFolders) {
            // A folder that cannot be made here is made (and its failure
            // asked about) by the walk, with all below it.
            FolderRef into(dest);
            for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
                if (!child->isDir() || into.fd() < 0 || makeFolderAt(into.fd(), child->cname(), 0700) != 0)
                    continue;
                m_copiedAhead.insert(&*child);
                pending.emplace_back(&*child, posix::joinPath(dest, child->name()));
            }
        }
        fileCount += entry.files.size();
        if (!entry.files.empty())
            folders.push_back(std::move(entry));
    }
    if (fileCount < 2 || (fileCount < kParallelMinimumFiles && total < kParallelMinimumBytes))
        return;

    // The folders with the most bytes first, and within a folder the
    // largest files first, so the threads end together.
    std::stable_sort(folders.begin(), folders.end(), [](const FolderFiles& a, const FolderFiles& b) {
        return a.bytes > b.bytes;
    });
    std::vector<const Node*> files;
    files.reserve(fileCount);
    std::vector<Run> runs;
    std::vector<std::size_t> firstRun;  // of each folder; one more at the end
    for (std::size_t f = 0; f < folders.size(); ++f) {
        firstRun.push_back(runs.size());
        std::vector<const Node*>& own = folders[f].files;
        std::stable_sort(own.begin(), own.end(),
                         [](const Node* a, const Node* b) { return a->st.st_size > b->st.st_size; });
        for (const Node* file : own) {
            if (runs.size() == firstRun.back() || runs.back().end - runs.back().begin >= kRunFiles
                || runs.back().bytes >= kRunBytes)
                runs.push_back({f, files.size(), files.size(), 0});
            files.push_back(file);
            ++runs.back().end;
            runs.back().bytes += file->st.st_size;
        }
    }
    firstRun.push_back(runs.size());

    FileOperationProgress& progress = m_run.progress();
    const qint64 bytesBefore = progress.bytesDone;
    const std::thread::id engineThread = std::this_thread::get_id();
    const qint64 blockSize = m_run.settings().blockSize;
    // Each thread takes a folder of its own and its runs one after the
    // other: two threads making names in one folder queue on its lock. Once
    // every folder is taken, a thread without work helps in the first
    // folder that still has runs (a single large folder is shared so).
    std::atomic<std::size_t> nextFolder{0}, firstBusy{0};
    std::vector<std::atomic<std::size_t>> nextRun(folders.size());
    for (std::size_t f = 0; f < folders.size(); ++f)
        nextRun[f].store(firstRun[f], std::memory_order_relaxed);
    const auto folderWithWork = [&]() -> std::size_t {
        const std::size_t own = nextFolder.fetch_add(1);
        if (own < folders.size())
            return own;
        for (std::size_t f = firstBusy.load(); f < folders.size(); ++f) {
            if (nextRun[f].load() < firstRun[f + 1])
                return f;
            firstBusy.store(f + 1);  // runs are never added: a folder done stays done
        }
        return folders.size();
    };
    std::atomic<qint64> bytes{0};
    std::vector<int> results(files.size(), -1);
    const auto publish = [&] {
        progress.bytesDone = bytesBefore + bytes.load();
        m_run.reportProgress();
    };
    auto work = [&] {
        const bool onEngineThread = std::this_thread::get_id() == engineThread;
        const BlockProgress counted = [&](qint64 n) {
            bytes += n;
            if (onEngineThread)
                publish();
            return !m_run.cancelRequested();
        };
        std::size_t folder = folderWithWork();
        FolderRef from{QByteArray()}, into{QByteArray()};
        std::size_t opened = folders.size();
        while (folder < folders.size() && !m_run.cancelRequested()) {
            const std::size_t k = nextRun[folder].fetch_add(1);
            if (k >= firstRun[folder + 1]) {
                folder = folderWithWork();
                continue;
            }
            const Run& run = runs[k];
            if (folder != opened) {
                opened = folder;
                from = FolderRef(folders[folder].folder->path);
                into = FolderRef(folders[folder].dest);
            }
            // A folder that cannot be opened is reported by the walk.
            const int sourceFd = from.fd(), destFd = into.fd();
            if (sourceFd < 0 || destFd < 0)
                continue;
            if (onEngineThread)
                progress.current = RunState::shown(files[run.begin]->path);
            for (std::size_t i = run.begin; i < run.end && !m_run.cancelRequested(); ++i)
                results[i] = copyRegularFileDirect(sourceFd, files[i]->cname(), destFd, files[i]->cname(), blockSize,
                                                   counted, m_wholeOnly);
        }
    };
    m_run.workers().run(work, publish, std::chrono::milliseconds(std::max(10, m_run.settings().progressIntervalMs)));
    const Node* last = nullptr;
    qint64 kept = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (results[i] != 0)
            continue;  // not tried, or failed: done by the walk, with questions
        m_copiedAhead.insert(files[i]);
        ++progress.itemsDone;
        kept += files[i]->st.st_size;
        last = files[i];
    }
    if (last)
        progress.current = RunState::shown(last->path);
    // Failed attempts counted bytes they did not keep; the retry counts again.
    progress.bytesDone = bytesBefore;
    m_run.addBytes(std::min(kept, bytes.load()));
}

}  // namespace platform::fileops
