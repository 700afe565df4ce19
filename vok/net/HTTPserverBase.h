// The HTTP server framework: reads one request from the connection (request line, header
// lines, an optional body), dispatches on the method to a virtual handler and writes the
// answer through the same connection. Every connection carries one request and is closed
// afterwards. An application derives its server and overrides the handlers it serves; a
// handler returns the status for the framework to send, or 0 when it has answered itself.
//
// The service faces the network, so a request is held to limits: an over-long line, too many
// or too large header lines answer 431; a client that sends nothing at first, a request whose
// head and body do not arrive in time, a head that ends before its empty line, a method that
// is no name or a malformed Content-Length 400; a body over the limit 413, a POST without a
// length 411, any transfer coding or another method than GET, HEAD, POST and PUT 501. A cancel
// (the server stopping) ends every wait at once.
#pragma once

#include <chrono>
#include <cstdint>

#include "vok/Array.h"
#include "vok/STRING.h"
#include "vok/UnorderedMap.h"
#include "vok/net/HTTPresponse.h"
#include "vok/net/ServerProcessorBase.h"

namespace vok::net {

class HTTPserverBase : public ServerProcessorBase {
public:
    struct HTTPserverRequest {
        CI_STRING method;
        STRING url;
        // From the Content-Length header (0 when there is none); after a body was read, the
        // number of its bytes.
        std::int32_t contentLength = 0;
        bool hasContentLength = false;
        // Header name -> value as text; names are found without regard to case.
        FieldSet headerFields;
        // After a body was read: its bytes and a NUL after them (contentLength + 1 elements).
        PODarray<char> body;
    };

    struct RequestLimits {
        int lineBytes = 8 * 1024;  // the request line and each header line
        int headerLines = 100;
        int headBytes = 64 * 1024;      // request line and header lines together
        int idleMs = 5000;              // from the start of the request to its first byte
        int requestDeadlineMs = 30000;  // from the start of the request to the end of its body
        // A body gets its announced length at this rate on top of the deadline.
        std::int32_t minimumBytesPerSecond = 64 * 1024;
        std::int32_t bodyBytes = 16 * 1024 * 1024;
    };

    // Reads and answers one request. Called once per connection by the pool worker.
    void handleRequest() override;

    // The defaults answer 501; that of POST reads the body and hands it to handlePostData.
    virtual int handleGetRequest(const STRING& url);
    virtual int handlePutRequest();
    virtual int handlePostRequest(const STRING& url);
    virtual int handlePostData(const STRING& url, const PODarray<char>& body);
    virtual int handleHeadRequest();

    // One line of the request up to a line feed or the end of the input; carriage returns are
    // dropped, the line feed is not part of it.
    STRING readLine();

    // Writes the whole answer from the response (status 0 becomes 500) and flushes it.
    void sendResponse();
    // Writes the head of the answer (status 0 becomes 500) with its empty line and without a
    // length; the handler then writes its body through an output stream over this object and
    // returns 0.
    void sendResponseHead();

    HTTPserverRequest request;
    HTTPserverResponse response;

    const RequestLimits& getLimits() const noexcept { return limits; }

protected:
    // In the body, the input ends after the announced bytes (at once without a length).
    int_type underflow() override;

    // Reads the announced body into request.body; false when the input ended before it was
    // complete.
    bool readBody();

    // The handler kept the client waiting on purpose for this long: the request's deadline
    // moves on by as much.
    void postponeDeadline(std::chrono::steady_clock::duration waited) { deadline_ += waited; }

    // Set by the server class (in its constructor) where the defaults do not fit.
    RequestLimits limits;

private:
    void beginRequest();
    // 0 when the head was read and is acceptable, else the status that refuses it.
    int readHead();
    void readRequestLine();
    int readHeaderLines();
    int takeHeader(const STRING& line);
    int takeContentLength(const STRING& value);
    int checkBody() const;
    void beginBody();
    int dispatch();

    bool headerMode_ = false;
    std::int64_t received_ = 0;   // bytes delivered by the socket since the request began
    std::int64_t bodyLimit_ = 0;  // received_ when the body is complete
    int headStatus_ = 0;          // a limit of the head that was passed: the status to answer
    std::uint64_t announcedLength_ = 0;
    bool transferCoded_ = false;
    bool lineEnded_ = false;  // the last line read ended with a line feed
    std::chrono::steady_clock::time_point idleDeadline_, deadline_;
};

}  // namespace vok::net
