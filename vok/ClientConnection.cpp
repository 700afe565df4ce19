#include "vok/ClientConnection.h"

#include <utility>

#include "vok/WinHandle.h"

namespace vok::net {

void ClientConnection::close() noexcept {
    windows::WinHandle(std::exchange(socket, -1));  // closed as the owner goes
}

}  // namespace vok::net
