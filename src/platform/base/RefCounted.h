#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace platform {

// Base of the namespace's small objects (folders, enumerators, ...). They
// are shared by counted references because their users hold them for
// different lifetimes (a browser keeps its folder, a work item a temporary
// one). The count starts at zero; the first RefPtr takes the first reference.
// Interfaces derive from it virtually so that one object can offer several.
class RefCounted {
public:
    void addRef() const noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() const noexcept
    {
        // g++ cannot see that the virtual destructor finds the whole object
        // behind a virtual base and warns about the adjusted pointer.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#endif
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    }
    int refCount() const noexcept { return m_refs.load(std::memory_order_relaxed); }

    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    mutable std::atomic<int> m_refs{0};
};

// Holds one counted reference.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    explicit RefPtr(T* object) : m_object(object) { if (m_object) m_object->addRef(); }
    RefPtr(const RefPtr& other) : RefPtr(other.m_object) {}
    RefPtr(RefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(static_cast<T*>(other.get())) {}
    ~RefPtr() { if (m_object) m_object->release(); }

    RefPtr& operator=(RefPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void reset() { *this = RefPtr(); }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.m_object == b.m_object; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) { return a.m_object == nullptr; }

private:
    T* m_object = nullptr;
};

template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args)
{
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// The query-for-interface step: the same object seen through another
// interface it offers, or none.
template <class Wanted, class T>
RefPtr<Wanted> queryInterface(const RefPtr<T>& object)
{
    return RefPtr<Wanted>(dynamic_cast<Wanted*>(object.get()));
}
template <class Wanted, class T>
RefPtr<Wanted> queryInterface(T* object)
{
    return RefPtr<Wanted>(dynamic_cast<Wanted*>(object));
}

}  // namespace platform
