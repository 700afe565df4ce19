#include "vok/net/SocketServer.h"

#include <cerrno>
#include <iostream>

namespace vok::net {

bool isDescriptorShortage(int error) noexcept
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

void reportListenFailure(std::uint16_t port, const STRING& errorText)
{
    std::cerr << "HTTP server: cannot listen on port " << port << ": " << errorText.c_str()
              << std::endl;
}

} // namespace vok::net
