/*
 * Reads a folder on a thread of its volume and hands the items back to the receiver's thread. The
 * constructor posts one job to platform::VolumeWorkers. That job enumerates with stat facts and
 * passes each batch to `deliver`, which posts it through the State's relay to run the handlers.
 * The listing, the job and every posted closure share the State, so it outlives the listing while
 * work is pending. Only `cancelled` is touched from both threads.
 */
#include "shell/FolderListing.h"

#include "platform/namespace/ShellConstants.h"
#include "platform/posix/MountTable.h"
#include "platform/posix/VolumeWorkers.h"
#include "shell/ShellBrowser.h"

#include "platform/base/CrossThreadRelay.h"

#include <QElapsedTimer>

#include <atomic>
#include <cerrno>

namespace shell {

namespace {

// A batch goes out when it is this large or this old: the first items show
// at once on a slow server, and a fast one does not flood the window.
constexpr std::size_t kBatchItems = 512;
constexpr qint64 kBatchMs = 150;

}  // namespace

struct FolderListing::State {
    // Set on the receiver's thread and read by the worker between items and by each posted closure
    // before it runs a handler.
    std::atomic<bool> cancelled{false};
    bool finished = false;  // receiver's thread
    Handlers handlers;      // receiver's thread
    platform::ClosableRelay relay;
};

QString FolderListing::SlowVolumeOf(PCItemIDList absolute)
{
    const QString path = PathFromIDList(absolute);
    return path.isEmpty() ? QString() : platform::MountTable::slowVolumeOf(path);
}

FolderListing::FolderListing(PCItemIDList absolute, const QString& volume, Handlers handlers)
    : m_state(std::make_shared<State>()), m_volume(volume)
{
    m_state->handlers = std::move(handlers);
    // The worker holds its own copy, freed by IDListFree when the last holder lets go, so the
    // caller may free its list once the constructor returns.
    auto folder = std::shared_ptr<platform::ItemIdList>(IDListClone(absolute), IDListFree);
    std::shared_ptr<State> state = m_state;
    // Runs on the receiver's thread; nothing once cancelled.
    auto deliver = [state](std::shared_ptr<Batch> batch, bool last, int error) {
        state->relay.post([state, batch, last, error] {
                if (state->cancelled.load() || state->finished)
                    return;
                if (!batch->empty() && state->handlers.items)
                    state->handlers.items(*batch);
                // Checked again because the items handler may itself cancel. `finished` is set
                // before `done` runs, so a closure that arrives later delivers nothing.
                if (!last || state->cancelled.load())
                    return;
                state->finished = true;
                if (state->handlers.done)
                    state->handlers.done(error);
            });
    };
    platform::VolumeWorkers::post(volume, [state, folder, deliver] {
        int error = 0;
        auto batch = std::make_shared<Batch>();
        QElapsedTimer sinceStart;
        sinceStart.start();
        try {
            TShellBrowser browser;
            browser.SetFolderIDList(folder.get());
            platform::RefPtr<platform::ShellFolder> shellFolder = browser.ShellFolder();
            platform::RefPtr<platform::IdListEnumerator> enumerator;
            if (shellFolder)
                error = shellFolder->enumObjects(TShellBrowser::EnumerationFlags() | platform::SHCONTF_WITHFACTS,
                                                 enumerator);
            QElapsedTimer age;
            age.start();
            bool first = true;
            while (enumerator && !state->cancelled.load()) {
                platform::IdListPtr item = enumerator->next();
                // The first call to next is timed from the start and reported once, even when it
                // only reports the end of an empty folder.
                if (std::exchange(first, false))
                    platform::MountTable::noteFirstReply(PathFromIDList(folder.get()), sinceStart.elapsed());
                if (!item)
                    break;
                batch->push_back(std::move(item));
                // The age is checked only as an item arrives. For example, 1200 quickly read items
                // go out as 512, then 512, then a last batch of 176 that comes with `done`.
                if (batch->size() >= kBatchItems || age.elapsed() >= kBatchMs) {
                    deliver(std::exchange(batch, std::make_shared<Batch>()), false, 0);
                    age.restart();
                }
            }
        } catch (...) {
            // An error already returned by enumObjects is kept rather than replaced.
            error = error ? error : ENOENT;  // the folder could not be bound: it is gone
        }
        // The last batch may be empty; the posted closure then skips the items handler and only
        // runs `done`.
        if (!state->cancelled.load())
            deliver(batch, true, error);
    });
}

FolderListing::~FolderListing()
{
    // Cancelling before closing the relay makes any closure that still runs return without calling
    // a handler.
    Cancel();
    m_state->relay.close();
}

void FolderListing::Cancel() { m_state->cancelled.store(true); }

bool FolderListing::Finished() const { return m_state->finished; }

}  // namespace shell
