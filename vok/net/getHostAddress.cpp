#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>

#include "vok/exceptions.h"
#include "vok/net/SocketStreambuf.h"

namespace vok::net {

sockaddr_in getHostAddress(const STRING& hostName, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(hostName.c_str(), nullptr, &hints, &found);
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
    if (result != 0 || found == nullptr) {
        // Only a failure of the system call itself has an errno worth naming as the cause.
        if (result != EAI_SYSTEM) errno = 0;
        throw ResolverError(hostName);
    }
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    address.sin_port = htons(port);
    return address;
}

}  // namespace vok::net
