#pragma once

#include <functional>
#include <memory>

// A weak reference to a list item for results that arrive later, from a
// worker thread or a timer: the icon of a file, a thumbnail. The item, or
// the whole list, may be gone by then; the reference then leads nowhere and
// the result is dropped. Copying and posting work on any thread; item() and
// the posted function run on the user-interface thread only. Exceptions of
// a posted function go to the error box (they never reach Qt).
namespace framework {

class ListItem;

struct ListItemToken {
    ListItem* item = nullptr;  // cleared when the item is destroyed
};

class ListItemRef {
public:
    ListItemRef() = default;
    // The reference of an item (user-interface thread).
    explicit ListItemRef(ListItem* item);

    // The item while it still exists, else null (user-interface thread).
    ListItem* item() const;

    // Runs f with the item on the user-interface thread, later (queued, also
    // when called there), if the item still exists then. Callable from any
    // thread; without an application object nothing runs.
    void post(std::function<void(ListItem&)> f) const;

private:
    std::shared_ptr<ListItemToken> m_token;
};

}  // namespace framework
