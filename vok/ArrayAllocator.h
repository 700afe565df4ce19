// Element storage policies of the library's arrays. An allocator hands out an array of n
// default-valued elements (null when memory runs out) and takes it back; the arrays copy and
// move elements by assignment, so both policies keep C++ object lifetimes intact.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace vok {

// Any element type: array new, every element value-initialised and destroyed.
template <class T>
struct Allocator {
    static T* allocate(std::uint32_t n) noexcept(std::is_nothrow_default_constructible_v<T>) {
        return new (std::nothrow) T[n]();
    }
    static void release(T* elements, std::uint32_t) noexcept { delete[] elements; }
};

// Plain data: zero-filled memory, released with free.
template <class T>
struct PODallocator {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "PODallocator holds plain data only");

    static T* allocate(std::uint32_t n) noexcept { return static_cast<T*>(std::calloc(n, sizeof(T))); }
    static void release(T* elements, std::uint32_t) noexcept { std::free(elements); }
};

}  // namespace vok
