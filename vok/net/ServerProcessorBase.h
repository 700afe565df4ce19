// A stream buffer that serves one accepted connection at a time: the base of every request
// processor a pool worker embeds.
#pragma once

#include <netinet/in.h>

#include <cstdint>

#include "vok/ClientConnection.h"
#include "vok/net/SocketStreambuf.h"

namespace vok::net {

class ServerProcessorBase : public SocketStreambuf {
public:
    // Owns the connection's socket from now on (connected unless it is -1) and takes over
    // the client address, the server port and the request read already, if any.
    void adoptConnection(const ClientConnection& connection);

    // Reads and answers one request of the adopted connection.
    virtual void handleRequest() = 0;

    sockaddr_in clientAddress{};
    std::uint16_t serverPort = 0;
};

}  // namespace vok::net
