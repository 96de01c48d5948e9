#pragma once

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// The stat of one directory entry, following a link (and the link itself
// when it leads nowhere).
struct EntryStat {
    int error = 0;
    struct statx sx {};
};

// Statx of `name` relative to the directory `dirFd`, as listings read facts.
EntryStat statEntry(int dirFd, const char* name);

// A listing with details costs one stat per entry, and most of its time is
// that stat. While the listing is read, this stats the entries it is about
// to hand out on a thread of its own, so that the stats overlap with the
// work on each row. The enumerator reads its directory ahead in batches and
// queues them; whoever asks for an entry's facts first (the thread here or
// the caller) makes them, the other uses them.
class ListingReadAhead {
public:
    struct Entry {
        std::string name;
        std::uint8_t dtype = 0;
        std::atomic<int> state{0};  // see the .cpp
        EntryStat stat;
    };
    // Entries in listing order; the first `count` are in use.
    struct Batch {
        explicit Batch(std::size_t capacity) : entries(capacity) {}
        std::vector<Entry> entries;
        std::size_t count = 0;
    };

    explicit ListingReadAhead(int dirFd) : m_dirFd(dirFd) {}
    ~ListingReadAhead();
    ListingReadAhead(const ListingReadAhead&) = delete;
    ListingReadAhead& operator=(const ListingReadAhead&) = delete;

    // Whether someone asked for facts during this listing: the enumerator
    // then reads ahead in batches.
    bool wanted() const { return m_wanted.load(std::memory_order_relaxed); }

    // Enumerator side: a batch read ahead, and the entry handed out last.
    void queue(std::shared_ptr<Batch> batch);
    void setCurrent(const std::shared_ptr<Batch>& batch, std::size_t index);

    // Any thread: the stat of `name` when it is the entry handed out last.
    // False otherwise (the caller stats it itself); the first call asks the
    // enumerator to read ahead.
    bool statOf(const char* name, std::size_t size, EntryStat& result);

private:
    void run();
    void make(Entry& entry);

    const int m_dirFd;
    std::atomic<bool> m_wanted{false};
    std::mutex m_lock;
    std::condition_variable m_queued;
    std::deque<std::shared_ptr<Batch>> m_queue;  // under m_lock
    std::shared_ptr<Batch> m_current;            // under m_lock
    std::size_t m_currentIndex = 0;              // under m_lock
    std::atomic<bool> m_stop{false};             // set under m_lock, read anywhere
    std::thread m_thread;  // started with the first batch
};

}  // namespace platform
