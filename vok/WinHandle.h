// Owner of one POSIX descriptor (-1 when none; 0 is a valid descriptor). Storing a new
// descriptor closes the old one; the destructor closes the one it holds.
#pragma once

#include <utility>

namespace vok::windows {

class WinHandle {
public:
    WinHandle() noexcept = default;
    explicit WinHandle(int descriptor) noexcept : descriptor_(descriptor) {}
    WinHandle(WinHandle&& other) noexcept : descriptor_(other.release()) {}
    WinHandle& operator=(WinHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    WinHandle(const WinHandle&) = delete;
    WinHandle& operator=(const WinHandle&) = delete;
    ~WinHandle() { reset(); }

    // Closes the descriptor held (unless it is the one given) and keeps the new one.
    void reset(int descriptor = -1) noexcept;
    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(descriptor_, -1); }

    int get() const noexcept { return descriptor_; }
    bool isOpen() const noexcept { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

}  // namespace vok::windows
