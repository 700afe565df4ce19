// The benchmark's peer: a minimal POCO HTTPServer with 10 threads, answering every request
// with 4 KiB of text and closing the connection. Usage: http_poco_server PORT. Runs until
// SIGINT or SIGTERM.
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/ThreadPool.h>

#include <ostream>
#include <string>

#include "http_server_common.h"

namespace {

class FourKiBHandler : public Poco::Net::HTTPRequestHandler {
public:
    void handleRequest(Poco::Net::HTTPServerRequest&, Poco::Net::HTTPServerResponse& response) override {
        static const std::string body(4096, 'x');
        response.setKeepAlive(false);
        response.setContentType("text/plain");
        response.setContentLength(static_cast<std::streamsize>(body.size()));
        response.send() << body;
    }
};

class Factory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        return new FourKiBHandler;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int port = portArgument(argc, argv);
    if (port < 0) return 2;
    const sigset_t stopSignals = blockStopSignals();

    auto* params = new Poco::Net::HTTPServerParams;  // reference counted by the server
    params->setMaxThreads(10);
    params->setKeepAlive(false);
    Poco::ThreadPool pool(10, 10);
    Poco::Net::ServerSocket socket(static_cast<Poco::UInt16>(port));
    Poco::Net::HTTPServer server(new Factory, pool, socket, params);
    server.start();
    waitForStopSignal(stopSignals);
    server.stop();
    return 0;
}
