// A counted pointer to a vok::SharedObject (or a class derived from it). Storing an object
// counts it first and only then lets go of the old one, so storing the object a pointer
// already holds never deletes it.
#pragma once

#include <type_traits>
#include <utility>

#include "vok/SharedObject.h"

namespace vok {

template <class T>
class SharedObjectPointer {
public:
    SharedObjectPointer() noexcept = default;
    SharedObjectPointer(T* object) noexcept { reset(object); }  // NOLINT: implicit by design
    SharedObjectPointer(const SharedObjectPointer& other) noexcept { reset(other.object_); }
    SharedObjectPointer(SharedObjectPointer&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~SharedObjectPointer() { reset(); }

    SharedObjectPointer& operator=(const SharedObjectPointer& other) noexcept {
        reset(other.object_);
        return *this;
    }
    SharedObjectPointer& operator=(SharedObjectPointer&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    SharedObjectPointer& operator=(T* object) noexcept {
        reset(object);
        return *this;
    }

    void reset(T* object = nullptr) noexcept {
        static_assert(std::is_base_of_v<SharedObject, T>, "T must derive from vok::SharedObject");
        if (object) object->addReference();
        T* old = std::exchange(object_, object);
        if (old) old->releaseReference();
    }

    // Gives the object up without counting it down: for an object that is being destroyed.
    T* detach() noexcept { return std::exchange(object_, nullptr); }

    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace vok
