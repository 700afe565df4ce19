// One request at a time, over a socket pair: the test writes the request, the server object
// reads and answers it on the test's own thread, the test reads the answer to its end.
#include "vok/net/HTTPserverBase.h"

#include <sys/socket.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "TestServer.h"
#include "httpText.h"
#include "vok/ClientConnection.h"
#include "vok/WinHandle.h"

namespace {

using vok::net::test::answer;
using vok::net::test::commonLines;
using vok::net::test::masked;
using vok::net::test::TestServer;

// A 200 answer with the given body, built by the shared answer helper.
std::string ok(const std::string& body) { return answer(200, "OK", body); }

// Makes count lines named X-0, X-1 and so on, each exactly length bytes before its CR LF. For
// length 20, "X-0: " is 5 bytes and 15 v follow. length must be at least as long as the name part.
std::string headerLines(int count, std::size_t length) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        std::string line = "X-" + std::to_string(i) + ": ";
        lines += line + std::string(length - line.size(), 'v') + "\r\n";
    }
    return lines;
}

class HTTPserverBaseTest : public ::testing::Test {
protected:
    // The answer to request. With endInput the test ends its side after the request, as a
    // client does that has nothing more to say; without it the server meets silence.
    std::string serve(const std::string& request, bool endInput = true) {
        int ends[2];
        // ends[0] goes to the server, and ends[1] stays with the test as the client.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        vok::windows::WinHandle client(ends[1]);
        // The request is sent in full before the server reads any of it, since both run on this
        // thread.
        EXPECT_TRUE(vok::net::test::sendAll(client.get(), request));
        // Shutting down the write side gives the server end of input right after the request.
        if (endInput) ::shutdown(client.get(), SHUT_WR);
        vok::net::ClientConnection connection;
        connection.socket = ends[0];
        // The buffer size is set before each adoption, so a changed bufferSize takes effect on the
        // next request.
        server.setBufferSize(bufferSize);
        server.adoptConnection(connection);
        // The server is closed on both paths, so the next serve starts with no open connection,
        // and a handler's exception still reaches the test.
        try {
            server.handleRequest();
        } catch (...) {
            server.close();
            throw;
        }
        server.close();
        // The answer is read only after close, so the server's side has ended and the read sees
        // end of input.
        return masked(vok::net::test::readToEnd(client.get(), 2000));
    }

    // The cases show the test server's handlers: /hello answers hello, /p and /b echo path, length
    // and body, /moved redirects, /stream writes its own body, /message answers with a message
    // page, /nothing gives 404 and /fail throws.
    TestServer server;
    // This stays 10240 unless a test sets a smaller size before calling serve.
    int bufferSize = 10240;
};

struct Exchange {
    const char* name;
    std::string request;
    std::string answer;
};

TEST_F(HTTPserverBaseTest, AnswersRequestsByMethodAndPath) {
    // The method matches in any case, and HTTP/1.0 and bare line feeds are read. Unknown methods
    // and PUT get 501, and HEAD gets the answer without its body. A handler that streams its body
    // sends no Content-Length.
    const Exchange exchanges[] = {
        {"GET", "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n", ok("hello\n")},
        {"method in any case, HTTP/1.0", "get /hello HTTP/1.0\r\n\r\n", ok("hello\n")},
        {"line feeds alone", "GET /hello\n\n", ok("hello\n")},
        {"a handler's 404", "GET /nothing HTTP/1.1\r\n\r\n", answer(404, "Object Not Found")},
        {"unknown method", "DELETE /hello HTTP/1.1\r\n\r\n", answer(501, "Not Implemented")},
        {"PUT not served", "PUT /x HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", answer(501, "Not Implemented")},
        {"HEAD", "HEAD /hello HTTP/1.1\r\n\r\n", ok("")},
        {"redirection", "GET /moved HTTP/1.1\r\n\r\n",
         "HTTP/1.1 302 Found\r\n" + commonLines() +
             "Location: /hello\r\nContent-Type: text/plain\r\nContent-Length: 8\r\n\r\n/hello\r\n"},
        {"a handler that streams its own body", "GET /stream HTTP/1.1\r\n\r\n",
         "HTTP/1.1 200 OK\r\n" + commonLines() + "Content-Type: text/csv\r\n\r\na;b\n1;2\n"},
        {"message page", "GET /message HTTP/1.1\r\n\r\n",
         "HTTP/1.1 404 Object Not Found\r\n" + commonLines() +
             "Pragma: no-cache\r\nCache-Control: no-cache\r\nContent-Type: text/html\r\n\r\n" +
             vok::net::test::notFoundPage},
    };
    for (const Exchange& e : exchanges) EXPECT_EQ(serve(e.request), e.answer) << e.name;
}

// What is no whole request reaches no handler: it is the client's fault, never the server's.
TEST_F(HTTPserverBaseTest, MalformedRequestsAreAnsweredBadRequest) {
    // Each input ends before a whole request is complete or has a method that is not a name: empty
    // input, a cut line, a head without its empty line, control or high bytes, or an empty request
    // line.
    const Exchange exchanges[] = {
        {"nothing at all", "", answer(400, "Bad Request")},
        {"a request line cut short", "GET /hello HTT", answer(400, "Bad Request")},
        {"a head without its empty line", "GET /hello HTTP/1.1\r\nHost: x\r\n", answer(400, "Bad Request")},
        {"a header line cut short", "GET /hello HTTP/1.1\r\nHost: x", answer(400, "Bad Request")},
        {"a method that is no name", "G\x01T /hello HTTP/1.1\r\n\r\n", answer(400, "Bad Request")},
        {"binary garbage", std::string("\0\xff\x80 x\r\n\r\n", 8), answer(400, "Bad Request")},
        {"an empty request line", "\r\n\r\n", answer(400, "Bad Request")},
    };
    for (const Exchange& e : exchanges) EXPECT_EQ(serve(e.request), e.answer) << e.name;
}

TEST_F(HTTPserverBaseTest, PostBodyIsExactlyTheAnnouncedBytes) {
    // The body is exactly Content-Length bytes. Bytes after it are not read as body, the header
    // name matches in any case with its value trimmed, a repeated equal length is accepted, and
    // 65536 is the largest body taken. The binary case states its sizes because of the NUL: 18
    // bytes of request line, 19 of length line, 2 for the empty line and 4 of body make 43.
    const Exchange exchanges[] = {
        {"body with the head", "POST /p HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", ok("/p 3:abc")},
        {"bytes after the body are not part of it",
         "POST /p HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET /x HTTP/1.1\r\n\r\n", ok("/p 3:abc")},
        {"empty body", "POST /p HTTP/1.1\r\nContent-Length: 0\r\n\r\n", ok("/p 0:")},
        {"name in any case, value trimmed", "POST /p HTTP/1.1\r\ncontent-LENGTH:  2 \r\n\r\nxy", ok("/p 2:xy")},
        {"the same length twice", "POST /p HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nxy",
         ok("/p 2:xy")},
        {"binary bytes", std::string("POST /b HTTP/1.1\r\nContent-Length: 4\r\n\r\n\0\r\n\xFF", 43),
         ok(std::string("/b 4:\0\r\n\xFF", 9))},
        {"no length", "POST /p HTTP/1.1\r\n\r\nabc", answer(411, "Length Required")},
        {"a blank before the colon is no length", "POST /p HTTP/1.1\r\nContent-Length : 3\r\n\r\nabc",
         answer(411, "Length Required")},
        {"body ends early", "POST /p HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", answer(400, "Bad Request")},
        {"exactly the limit", "POST /p HTTP/1.1\r\nContent-Length: 65536\r\n\r\n" + std::string(65536, 'z'),
         ok("/p 65536:" + std::string(65536, 'z'))},
    };
    for (const Exchange& e : exchanges) EXPECT_EQ(serve(e.request), e.answer) << e.name;
}

// Each case is checked for both POST and GET, and each request is followed by a chunked body. A
// length that is not plain decimal digits, or two different lengths, gives 400. More than 65536
// gives 413, at 2^32 and beyond 64 bits too. Transfer-Encoding chunked gives 501 whether or not a
// length comes with it.
TEST_F(HTTPserverBaseTest, RefusesLengthsItCannotTrust) {
    struct Case {
        const char* headers;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"Content-Length: abc\r\n", 400, "Bad Request"},
        {"Content-Length:\r\n", 400, "Bad Request"},
        {"Content-Length: -1\r\n", 400, "Bad Request"},
        {"Content-Length: +3\r\n", 400, "Bad Request"},
        {"Content-Length: 3 4\r\n", 400, "Bad Request"},
        {"Content-Length: 0x10\r\n", 400, "Bad Request"},
        {"Content-Length: 3\r\nContent-Length: 4\r\n", 400, "Bad Request"},
        {"Content-Length: 65537\r\n", 413, "Payload Too Large"},
        {"Content-Length: 4294967296\r\n", 413, "Payload Too Large"},
        {"Content-Length: 99999999999999999999999\r\n", 413, "Payload Too Large"},
        {"Transfer-Encoding: chunked\r\n", 501, "Not Implemented"},
        {"Content-Length: 3\r\nTransfer-Encoding: chunked\r\n", 501, "Not Implemented"},
    };
    for (const Case& c : cases) {
        for (const char* method : {"POST", "GET"}) {
            const std::string request =
                std::string(method) + " /p HTTP/1.1\r\n" + c.headers + "\r\n3\r\nabc\r\n0\r\n\r\n";
            EXPECT_EQ(serve(request), answer(c.code, c.text)) << method << " " << c.headers;
        }
    }
}

TEST_F(HTTPserverBaseTest, HeadIsHeldToItsLimits) {
    // 8 bytes of "X-Long: " and 8184 v make a line of exactly 8192 bytes, the longest accepted.
    const std::string longLine = "X-Long: " + std::string(8192 - 8, 'v');
    // A line may hold 8192 bytes, for headers and for the request line alike, and a head may have
    // at most 100 header lines. The whole head is limited to 65536 bytes, which 9 lines of 8000
    // bytes (72018 with CR LF) exceed. 70000 bytes with no line end are refused as too large, not
    // as incomplete.
    const Exchange exchanges[] = {
        {"a header line of 8 KiB", "GET /hello HTTP/1.1\r\n" + longLine + "\r\n\r\n", ok("hello\n")},
        {"a byte more", "GET /hello HTTP/1.1\r\n" + longLine + "v\r\n\r\n",
         answer(431, "Request Header Fields Too Large")},
        {"a request line over 8 KiB", "GET /" + std::string(8192, 'a') + " HTTP/1.1\r\n\r\n",
         answer(431, "Request Header Fields Too Large")},
        {"100 header lines", "GET /hello HTTP/1.1\r\n" + headerLines(100, 20) + "\r\n", ok("hello\n")},
        {"101 header lines", "GET /hello HTTP/1.1\r\n" + headerLines(101, 20) + "\r\n",
         answer(431, "Request Header Fields Too Large")},
        {"a head over 64 KiB of lines within their limit", "GET /hello HTTP/1.1\r\n" + headerLines(9, 8000) + "\r\n",
         answer(431, "Request Header Fields Too Large")},
        {"a line feed without end", "GET /hello HTTP/1.1\r\n" + std::string(70000, 'x'),
         answer(431, "Request Header Fields Too Large")},
    };
    for (const Exchange& e : exchanges) EXPECT_EQ(serve(e.request), e.answer) << e.name;
}

TEST_F(HTTPserverBaseTest, StoresHeaderFields) {
    (void)serve(
        "GET /hello HTTP/1.1\r\nHost: example \r\nX-Empty:\r\ngarbage\r\n"
        "content-length: 0\r\nHOST: second\r\nX-Colon: a:b\r\n\r\n");
    // Header names match in any case, and a later field replaces an earlier one of the same name,
    // so Host and HOST leave one host field with value second. A line without a colon is stored
    // with name and value both garbage. A value is split at its first colon only, and
    // Content-Length is kept as a flag rather than a field, giving four fields in all.
    const vok::FieldSet& fields = server.request.headerFields;
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"host", "second"},
        {"X-Empty", ""},
        {"garbage", "garbage"},
        {"x-colon", "a:b"},
    };
    ASSERT_EQ(fields.getCount(), 4u);
    for (const Case& c : cases) {
        const int at = fields.findField(c.name);
        ASSERT_GE(at, 0) << c.name;
        EXPECT_STREQ(fields[static_cast<std::uint32_t>(at)].value.toString().c_str(), c.value);
    }
    EXPECT_LT(fields.findField("Content-Length"), 0) << "the length is not a field";
    EXPECT_TRUE(server.request.hasContentLength);
    EXPECT_STREQ(server.request.url.c_str(), "/hello");
    EXPECT_TRUE(server.request.method == "GET");
}

TEST_F(HTTPserverBaseTest, EachRequestStartsAfresh) {
    // Each request starts from a cleared request and response: the length, header fields and
    // content type of the one before are gone.
    ASSERT_EQ(serve("POST /p HTTP/1.1\r\nContent-Length: 3\r\nX-A: 1\r\n\r\nabc"), ok("/p 3:abc"));
    EXPECT_EQ(serve("POST /p HTTP/1.1\r\n\r\n"), answer(411, "Length Required"))
        << "the length of the request before is forgotten";
    EXPECT_LT(server.request.headerFields.findField("X-A"), 0);
    EXPECT_EQ(serve("GET /stream HTTP/1.1\r\n\r\n").find("text/csv") != std::string::npos, true);
    EXPECT_EQ(serve("GET /nothing HTTP/1.1\r\n\r\n"), answer(404, "Object Not Found"))
        << "the content type of the answer before is forgotten";
}

TEST_F(HTTPserverBaseTest, SilenceEndsTheWaitForInput) {
    // The client's side is never ended here, so only this wait time ends the read. The 2-second
    // bound shows the server gave up on the silence instead of waiting on.
    server.setWaitTime(200);
    const Exchange exchanges[] = {
        {"silent after the head without its empty line", "GET /hello HTTP/1.1\r\nHost: x\r\n",
         answer(400, "Bad Request")},
        {"silent before the whole body came", "POST /p HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc",
         answer(400, "Bad Request")},
        {"a complete request needs no silence", "POST /p HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", ok("/p 3:abc")},
    };
    for (const Exchange& e : exchanges) {
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(serve(e.request, false), e.answer) << e.name;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << e.name;
    }
}

// close waits about drainMs for the peer only when input is left unread: bytes after the request,
// a body the handler ignored, a body refused before it was read, or a head refused over its
// limits. serve leaves the client's side open, so a waiting close runs its full time. A 50 ms
// margin on each side allows for timer slack.
TEST_F(HTTPserverBaseTest, CloseWaitsForThePeerOnlyWhenItsInputWasNotReadToItsEnd) {
    struct Case {
        const char* name;
        std::string request;
        bool waits;
    };
    const Case cases[] = {
        {"GET read to its end", "GET /hello HTTP/1.1\r\n\r\n", false},
        {"POST read to its end", "POST /p HTTP/1.1\r\nContent-Length: 2\r\n\r\nab", false},
        {"bytes after the request", "GET /hello HTTP/1.1\r\n\r\nGET /", true},
        {"body the handler did not read", "GET /hello HTTP/1.1\r\nContent-Length: 2\r\n\r\nab", true},
        {"refused before its body", "POST /p HTTP/1.1\r\nContent-Length: 70000\r\n\r\nab", true},
        {"head over its limit", "GET /hello HTTP/1.1\r\n" + headerLines(101, 20) + "\r\n", true},
    };
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        (void)serve(c.request, false);
        const auto took = std::chrono::steady_clock::now() - started;
        if (c.waits)
            EXPECT_GE(took, std::chrono::milliseconds(vok::net::SocketStreambuf::drainMs - 50)) << c.name;
        else
            EXPECT_LT(took, std::chrono::milliseconds(vok::net::SocketStreambuf::drainMs - 50)) << c.name;
    }
}

TEST_F(HTTPserverBaseTest, SmallBuffersReadTheSameRequests) {
    // Buffers of 1, 7 and 64 bytes are smaller than the head, so the request line, headers and
    // body all span several fills. The 11-byte body stops before +tail.
    for (int size : {1, 7, 64}) {
        bufferSize = size;
        EXPECT_EQ(serve("POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 11\r\n\r\nhello world+tail"),
                  ok("/p 11:hello world"))
            << "buffer of " << size;
    }
}

TEST_F(HTTPserverBaseTest, AHandlerThatThrowsWritesNothing) {
    // The exception from /fail leaves handleRequest, and serve closes the server and rethrows it.
    // The next request on the same object is then answered normally.
    EXPECT_THROW((void)serve("GET /fail HTTP/1.1\r\n\r\n"), std::runtime_error);
    EXPECT_EQ(serve("GET /hello HTTP/1.1\r\n\r\n"), ok("hello\n")) << "the object serves on";
}

}  // namespace
