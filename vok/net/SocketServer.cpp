/*
 * Reports on standard error a port the server could not listen on, with the reason.
 */
#include "vok/net/SocketServer.h"

#include <iostream>

namespace vok::net {

void reportListenFailure(std::uint16_t port, const STRING& errorText) {
    std::cerr << "HTTP server: cannot listen on port " << port << ": " << errorText.c_str() << std::endl;
}

}  // namespace vok::net
