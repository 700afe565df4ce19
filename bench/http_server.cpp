// The benchmark's server: the library's socket server with 10 workers, answering every GET
// with 4 KiB of text. Usage: http_server PORT. Runs until SIGINT or SIGTERM.
#include <string>

#include "http_server_common.h"

#include "vok/net/SocketServer.h"

namespace {

class FourKiBServer : public vok::net::HTTPserverBase {
public:
    int handleGetRequest(const vok::STRING&) override {
        static const std::string body(4096, 'x');
        response.body.appendData(body.data(), static_cast<std::uint32_t>(body.size()));
        return 200;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int port = portArgument(argc, argv);
    if (port < 0) return 2;
    const sigset_t stopSignals = blockStopSignals();

    vok::net::SocketServer<FourKiBServer> server;
    // wrk's connections all come from 127.0.0.1: the cap per client address must not refuse them.
    vok::net::SocketServer<FourKiBServer>::Caps caps;
    caps.perAddress = caps.total;
    if (!server.start(static_cast<std::uint16_t>(port), 10, vok::net::SocketServer<FourKiBServer>::defaultQueueLimit,
                      caps))
        return 1;
    waitForStopSignal(stopSignals);
    server.stop();
    return 0;
}
