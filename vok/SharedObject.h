// Base of objects owned through counted pointers (vok::SharedObjectPointer). The count starts
// at 0: whoever creates the object holds no count until a pointer stores it. An object made
// with deleteAutomatically is deleted when its last counted pointer lets go of it; any other
// object is never deleted by a pointer (its owner embeds or frees it).
#pragma once

#include <atomic>
#include <cstdint>

namespace vok {

class SharedObject {
public:
    explicit SharedObject(bool deleteAutomatically = false) noexcept : deleteAutomatically_(deleteAutomatically) {}
    virtual ~SharedObject() = default;

    // The count belongs to this object, not to its value: copies would share no owners.
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    void addReference() noexcept { referenceCount_.fetch_add(1, std::memory_order_relaxed); }

    // Drops one count; deletes the object when that was the last one and it deletes itself.
    void releaseReference() noexcept {
        if (referenceCount_.fetch_sub(1, std::memory_order_acq_rel) == 1 && deleteAutomatically_) delete this;
    }

    // Drops a count that was taken only to keep the object alive for a while: never deletes
    // it, so an owner that holds the object without a count keeps it.
    void releaseHold() noexcept { referenceCount_.fetch_sub(1, std::memory_order_acq_rel); }

    std::int32_t referenceCount() const noexcept { return referenceCount_.load(std::memory_order_acquire); }
    bool deletesAutomatically() const noexcept { return deleteAutomatically_; }

private:
    // Counted from several threads at once (a thread object is held by its owner and by the
    // thread registry), so every change is atomic.
    std::atomic<std::int32_t> referenceCount_{0};
    const bool deleteAutomatically_;
};

}  // namespace vok
