/*
 * Storing a descriptor closes the previous one unless both are the same.
 */
#include "vok/WinHandle.h"

#include <unistd.h>

namespace vok::windows {

void WinHandle::reset(int descriptor) noexcept {
    int old = std::exchange(descriptor_, descriptor);
    if (old >= 0 && old != descriptor) ::close(old);
}

}  // namespace vok::windows
