// A descriptor that becomes readable when signalled, so that a thread waiting in poll on
// sockets can be woken at once.
#pragma once

#include "vok/WinHandle.h"

namespace vok::net {

class WakeEvent {
public:
    // Without an event descriptor (the system refused one) signal does
    // nothing and descriptor() is -1, so waits end by their time-outs only.
    WakeEvent() noexcept;

    // Makes the descriptor readable; it stays so until cleared.
    void signal() noexcept;
    void clear() noexcept;
    int descriptor() const noexcept { return event_.get(); }

private:
    windows::WinHandle event_;
};

}  // namespace vok::net
