// One accepted connection as the listener hands it to the thread pool: copied by value (the
// request read is shared).
// "No socket" is -1 (0 is a valid descriptor).
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vok::net {

struct ClientConnection {
    sockaddr_in clientAddress{};
    int socket = -1;
    std::uint16_t serverPort = 0;
    // The request as the listener read it, all there is to read; null: the server reads the
    // socket itself.
    std::shared_ptr<const std::string> input;

    // Closes the socket when there is one and forgets it. Used for connections that nobody
    // will serve any more.
    void close() noexcept;
};

}  // namespace vok::net
