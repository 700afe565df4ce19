/*
 * Hands the accepted connection's socket and input to the stream buffer, then copies its client
 * address and server port.
 */
#include "vok/net/ServerProcessorBase.h"

namespace vok::net {

void ServerProcessorBase::adoptConnection(const ClientConnection& connection) {
    attachSocket(connection.socket, connection.input);
    clientAddress = connection.clientAddress;
    serverPort = connection.serverPort;
}

}  // namespace vok::net
