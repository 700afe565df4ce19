/*
 * Wraps a non-blocking eventfd: signal adds one to its counter, making it readable for poll, and
 * clear reads the counter back to zero.
 */
#include "vok/net/WakeEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vok::net {

WakeEvent::WakeEvent() noexcept : event_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void WakeEvent::signal() noexcept {
    const std::uint64_t one = 1;
    if (event_.isOpen()) (void)::write(event_.get(), &one, sizeof one);
}

void WakeEvent::clear() noexcept {
    std::uint64_t count;
    if (event_.isOpen()) (void)::read(event_.get(), &count, sizeof count);
}

}  // namespace vok::net
