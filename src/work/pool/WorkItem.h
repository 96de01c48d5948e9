#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <typeinfo>

namespace work {

// Identity of the object a work item's result belongs to (a list item, a tree
// node, a selection list) or of the control it works for. Only compared,
// never dereferenced: the owner cancels its items before it goes away.
using WorkTag = const void*;

// What runs on the user-interface thread once an item's Run has finished.
using DoneHandler = std::function<void()>;

class IWorkItem;

// A class of work items for cancellation. The queue matches an item of the
// class or of any subclass; a running item matches only the very class.
class WorkItemClass {
public:
    WorkItemClass() = default;
    template <class T>
    static WorkItemClass of()
    {
        WorkItemClass c;
        c.m_type = &typeid(T);
        c.m_isInstance = [](const IWorkItem& item) { return dynamic_cast<const T*>(&item) != nullptr; };
        return c;
    }
    bool isNone() const { return m_type == nullptr; }
    // The item's class is this class or derives from it.
    bool isBaseOf(const IWorkItem& item) const;
    // The item's class is exactly this class.
    bool isExactly(const IWorkItem& item) const;

private:
    const std::type_info* m_type = nullptr;
    bool (*m_isInstance)(const IWorkItem&) = nullptr;
};

// One job for the worker pool. Items are shared: the queue, the worker that
// runs one and its owner each hold a reference.
class IWorkItem {
public:
    virtual ~IWorkItem() = default;
    virtual DoneHandler GetDoneHandler() const = 0;
    WorkTag Tag() const { return m_tag; }
    WorkTag GroupTag() const { return m_groupTag; }
    // The work, on a worker thread.
    virtual void Run() = 0;
    virtual void Cancel() = 0;
    virtual void SetPaused(bool paused) = 0;
    const std::type_info& ClassType() const { return typeid(*this); }

protected:
    // Set by the owner before the item is queued; read-only afterwards.
    WorkTag m_tag = nullptr;
    WorkTag m_groupTag = nullptr;
};

using WorkItemPtr = std::shared_ptr<IWorkItem>;

// Base of every work item: pause and cancel flags that Run polls, the done
// handler, the optional OnFinished event, and the tags.
class TBasicWorkItem : public IWorkItem {
public:
    using FinishedEvent = std::function<void(TBasicWorkItem& item)>;

    TBasicWorkItem() = default;
    TBasicWorkItem(const TBasicWorkItem&) = delete;
    TBasicWorkItem& operator=(const TBasicWorkItem&) = delete;

    DoneHandler GetDoneHandler() const override { return m_doneHandler; }
    void Cancel() override { m_cancelled.store(true); }
    void SetPaused(bool paused) override { m_paused.store(paused); }

    bool Cancelled() const { return m_cancelled.load(); }
    bool Paused() const { return m_paused.load(); }

    void SetTag(WorkTag tag) { m_tag = tag; }
    void SetGroupTag(WorkTag groupTag) { m_groupTag = groupTag; }

    // Assigning the event installs a done handler that calls it with this
    // item; clearing it clears the done handler.
    void SetOnFinished(FinishedEvent event);
    const FinishedEvent& OnFinished() const { return m_onFinished; }

    // Sleeps in steps of 100 ms while paused and not cancelled; returns
    // whether the item is cancelled. For Run to call between steps.
    bool WaitWhilePaused() const;

protected:
    void SetDoneHandler(DoneHandler handler) { m_doneHandler = std::move(handler); }

private:
    std::atomic<bool> m_paused{false};
    DoneHandler m_doneHandler;
    FinishedEvent m_onFinished;
    std::atomic<bool> m_cancelled{false};
};

}  // namespace work
