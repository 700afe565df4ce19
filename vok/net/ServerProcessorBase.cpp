#include "vok/net/ServerProcessorBase.h"

namespace vok::net {

void ServerProcessorBase::adoptConnection(const ClientConnection& connection)
{
    attachSocket(connection.socket);
    clientAddress = connection.clientAddress;
    serverPort = connection.serverPort;
}

} // namespace vok::net
