// The answer to one request, as the handlers fill it in, and its writer.
#pragma once

#include <cstdint>
#include <ostream>

#include "vok/Array.h"
#include "vok/STRING.h"
#include "vok/UnorderedMap.h"

namespace vok::net {

class HTTPresponse {
public:
    HTTPresponse() = default;
    virtual ~HTTPresponse() = default;
    HTTPresponse(const HTTPresponse&) = default;
    HTTPresponse& operator=(const HTTPresponse&) = default;
    HTTPresponse(HTTPresponse&&) = default;
    HTTPresponse& operator=(HTTPresponse&&) = default;

    // Back to the state of a new response.
    void reset();
    // The body becomes the bytes of text.
    void setBody(const STRING& text);

    FieldSet cookies;  // name -> value, written url-encoded
    STRING message;    // not empty: the answer is an HTML page showing it
    STRING location;   // not empty: the answer redirects to it
    bool noCache = false;
    std::int32_t maxAge = -1;  // seconds; -1: none
    std::int32_t retryAfter = -1;  // seconds the client should wait before asking again; -1: not said
    STRING expires;
    std::int32_t statusCode = 0;  // 0: not set
    STRING statusText;            // empty: from the status table
    STRING contentType;           // empty: "text/plain"
    STRING lastModified;
    STRING entityTag;
    STRING charset;
    const char* lineEnd = "\r\n";
    PODarray<char> body;
};

class HTTPserverResponse : public HTTPresponse {
public:
    // "HTTP/1.1 ", the code, a blank, the status text and the line end.
    virtual void writeStatusLine(std::ostream& out);

    // The whole answer: status line, header lines, the empty line and the body (a
    // status-only answer says "Content-Length: 0"). The status code must be set.
    void writeResponse(std::ostream& out);
    // Only the head, ended by its empty line and without a length, for a handler that
    // streams its own body until the connection closes.
    void writeHead(std::ostream& out);

private:
    void writeCommonLines(std::ostream& out);
    void writeCacheLines(std::ostream& out);
    void writeContentType(std::ostream& out);
    void writeRedirection(std::ostream& out);
    void writeMessagePage(std::ostream& out);
    void writeLine(std::ostream& out, const char* name, const STRING& value);
};

}  // namespace vok::net
