/*
 * Tests HTTPserverResponse. The test sets the response's public fields, writeResponse writes the
 * whole answer, and writeHead writes only the head. An answer is the status line, the lines
 * commonLines gives, the optional headers, Content-Type, Content-Length and the body. Output
 * passes through masked before it is compared, except in the Date test, which reads the raw line.
 * messagePage and urlEncode, which the answers use, are tested here as well.
 */
#include "vok/net/HTTPresponse.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "httpText.h"
#include "vok/DynamicVar.h"
#include "vok/net/httpStatus.h"
#include "vok/net/messagePage.h"
#include "vok/net/urlEncode.h"

namespace {

using vok::net::HTTPserverResponse;
using vok::net::test::commonLines;
using vok::net::test::masked;

// Writes the whole answer to a string and masks it; one response may be written this way more than
// once.
std::string written(HTTPserverResponse& response) {
    std::ostringstream out;
    response.writeResponse(out);
    return masked(out.str());
}

// In each case, fill sets fields on a fresh response, and expected holds the bytes after the
// status line and the common lines.
struct ResponseCase {
    const char* name;
    std::function<void(HTTPserverResponse&)> fill;
    std::string expected;  // after the status line and the common lines
};

TEST(HTTPserverResponseTest, WritesTheAnswerTheFieldsDescribe) {
    const ResponseCase cases[] = {
        {"status only: the head is ended and says there is no body", [](auto& r) { r.statusCode = 404; },
         "Content-Type: text/plain\r\nContent-Length: 0\r\n\r\n"},
        {"body with its length",
         [](auto& r) {
             r.statusCode = 200;
             r.contentType = "text/csv";
             r.setBody("abc");
         },
         "Content-Type: text/csv\r\nContent-Length: 3\r\n\r\nabc"},
        {"charset, validators and expiry",
         [](auto& r) {
             r.statusCode = 200;
             r.charset = "windows-1252";
             r.lastModified = "Mon, 04 Mar 2024 10:00:00 GMT";
             r.entityTag = "\"v1\"";
             r.expires = "0";
         },
         "Expires: 0\r\nLast-Modified: Mon, 04 Mar 2024 10:00:00 GMT\r\nETag: \"v1\"\r\n"
         "Content-Type: text/plain; charset=\"windows-1252\"\r\nContent-Length: 0\r\n\r\n"},
        {"no cache with max age 0",
         [](auto& r) {
             r.statusCode = 200;
             r.noCache = true;
             r.maxAge = 0;
         },
         "Pragma: no-cache\r\nCache-Control: no-cache; max-age=0\r\n"
         "Content-Type: text/plain\r\nContent-Length: 0\r\n\r\n"},
        {"max age alone",
         [](auto& r) {
             r.statusCode = 200;
             r.maxAge = 60;
         },
         "Cache-Control: max-age=60\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n\r\n"},
        {"cookies in order, values url-encoded",
         [](auto& r) {
             r.statusCode = 200;
             r.cookies.setField("n", vok::DynamicVar("a b+%"));
             r.cookies.setField("id", vok::DynamicVar(42));
         },
         "Set-Cookie: n=a%20b%2B%25\r\nSet-Cookie: id=42\r\n"
         "Content-Type: text/plain\r\nContent-Length: 0\r\n\r\n"},
        {"redirection: the location is the body, the cookies still go",
         [](auto& r) {
             // A redirection replaces the body and the content type. The body becomes the location
             // plus CR LF, 4 bytes for /x, typed text/plain.
             r.statusCode = 302;
             r.location = "/x";
             r.contentType = "text/html";
             r.cookies.setField("s", vok::DynamicVar("1"));
             r.setBody("ignored");
         },
         "Set-Cookie: s=1\r\nLocation: /x\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\n"
         "/x\r\n"},
    };
    for (const ResponseCase& c : cases) {
        HTTPserverResponse response;
        c.fill(response);
        // The status line is built from statusText, the same table the writer uses, so each case
        // pins only what follows it.
        const std::string head = "HTTP/1.1 " + std::to_string(response.statusCode) + " " +
                                 vok::net::statusText(response.statusCode) + "\r\n";
        EXPECT_EQ(written(response), head + commonLines() + c.expected) << c.name;
    }
}

// Every CR and LF is dropped from the status text, the header values and the cookie name, and a
// value stops at a NUL. Each added X- header therefore stays on the line of its own field. The
// cookie value keeps its line ends, url-encoded as %0D%0A.
TEST(HTTPserverResponseTest, NoValueCanEndAHeaderLineOrAddOne) {
    HTTPserverResponse response;
    response.statusCode = 200;
    response.statusText = "OK\r\nX-Status: 1";
    response.contentType = "text/plain\r\nX-Type: 1";
    // The seven bytes u, LF, t, f, CR, NUL, 8 lose both line ends and everything from the NUL on,
    // leaving utf.
    response.charset = vok::STRING(
        "u\ntf\r\0"
        "8",
        7);  // the NUL ends the value
    response.entityTag = "e\r\n\r\n<html>";
    response.expires = "0\nX-Expires: 1";
    response.lastModified = "now\rX-Modified: 1";
    response.cookies.setField("a\r\nX-Cookie: 1", vok::DynamicVar("v\r\nX-Value: 1"));
    const std::string answer = written(response);
    EXPECT_EQ(answer, "HTTP/1.1 200 OKX-Status: 1\r\n" + commonLines() +
                          "Set-Cookie: aX-Cookie: 1=v%0D%0AX-Value:%201\r\n"
                          "Expires: 0X-Expires: 1\r\nLast-Modified: nowX-Modified: 1\r\n"
                          "ETag: e<html>\r\nContent-Type: text/plainX-Type: 1; charset=\"utf\"\r\n"
                          "Content-Length: 0\r\n\r\n");

    HTTPserverResponse redirect;
    redirect.statusCode = 302;
    // The stripped location, /aSet-Cookie: evil=1, is 20 bytes; with CR LF the body is 22 bytes,
    // the length written.
    redirect.location = "/a\r\nSet-Cookie: evil=1";
    EXPECT_EQ(written(redirect), "HTTP/1.1 302 Found\r\n" + commonLines() +
                                     "Location: /aSet-Cookie: evil=1\r\nContent-Type: text/plain\r\n"
                                     "Content-Length: 22\r\n\r\n/aSet-Cookie: evil=1\r\n");
}

TEST(HTTPserverResponseTest, StatusTextComesFromTheTableUnlessSet) {
    struct Case {
        int code;
        const char* text;
    };
    // Codes not in the table, such as 418 and 999, get the 500 text, and 404's text is Object Not
    // Found.
    const Case cases[] = {
        {200, "OK"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {304, "Not Modified"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {404, "Object Not Found"},
        {411, "Length Required"},
        {413, "Payload Too Large"},
        {418, "Internal Server Error"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {999, "Internal Server Error"},
    };
    for (const Case& c : cases) {
        HTTPserverResponse response;
        response.statusCode = c.code;
        // Only the status line, up to its first CR LF, is compared.
        EXPECT_EQ(written(response).substr(0, written(response).find("\r\n")),
                  "HTTP/1.1 " + std::to_string(c.code) + " " + c.text);
    }
    HTTPserverResponse response;
    response.statusCode = 200;
    response.statusText = "Fine";
    // A statusText that is set replaces the table's text. The 20 bytes reach into the next line to
    // show that the status line ends right after Fine.
    EXPECT_EQ(written(response).substr(0, 20), "HTTP/1.1 200 Fine\r\nC");
}

// After reset only the new status is set, so no type, cache line or body from the first answer may
// appear.
TEST(HTTPserverResponseTest, ResetForgetsWhatTheLastAnswerSet) {
    HTTPserverResponse response;
    response.statusCode = 200;
    response.contentType = "text/csv";
    response.noCache = true;
    response.setBody("abc");
    (void)written(response);
    response.reset();
    response.statusCode = 401;
    EXPECT_EQ(written(response), "HTTP/1.1 401 Unauthorized\r\n" + commonLines() +
                                     "Content-Type: text/plain\r\nContent-Length: 0\r\n\r\n");
}

// writeHead writes neither Content-Length nor the body, for handlers that stream their own body
// after the empty line.
TEST(HTTPserverResponseTest, HeadForAStreamedBodyEndsWithTheEmptyLineAndNoLength) {
    HTTPserverResponse response;
    response.statusCode = 200;
    response.contentType = "application/orvellar.tasks";
    response.setBody("not written");
    std::ostringstream out;
    response.writeHead(out);
    EXPECT_EQ(masked(out.str()),
              "HTTP/1.1 200 OK\r\n" + commonLines() + "Content-Type: application/orvellar.tasks\r\n\r\n");
}

// A message overrides the other fields. The answer is the message page as text/html with no-cache
// lines and no length, and location, type, max age, cookies and body are all left out.
TEST(HTTPserverResponseTest, AMessageIsAnsweredWithAPageAndNothingElse) {
    HTTPserverResponse response;
    response.statusCode = 404;
    response.message = "Not Found";
    response.location = "/elsewhere";
    response.contentType = "text/csv";
    response.maxAge = 60;
    response.cookies.setField("c", vok::DynamicVar("1"));
    response.setBody("body");
    EXPECT_EQ(written(response), "HTTP/1.1 404 Object Not Found\r\n" + commonLines() +
                                     "Pragma: no-cache\r\nCache-Control: no-cache\r\n"
                                     "Content-Type: text/html\r\n\r\n" +
                                     vok::net::test::notFoundPage);
}

// This is the same page the HTML element tests build, with <, >, & and quotes escaped as entities
// in both the title and the span.
TEST(MessagePageTest, TitleHoldsTheMessageAndTheBodyShowsItLargeWithLineBreaks) {
    struct Case {
        const char* message;
        std::string page;
    };
    const Case cases[] = {
        {"Not Found", vok::net::test::notFoundPage},
        {"a\nb",
         "<HTML><HEAD><TITLE>a\nb</TITLE></HEAD>\n"
         "<BODY><SPAN  style=\"font-size:300%;\">a\n<BR>b</SPAN></BODY></HTML>"},
        {"<x> & \"y\"",
         "<HTML><HEAD><TITLE>&lt;x&gt; &amp; &quot;y&quot;</TITLE></HEAD>\n"
         "<BODY><SPAN  style=\"font-size:300%;\">&lt;x&gt; &amp; &quot;y&quot;</SPAN>"
         "</BODY></HTML>"},
    };
    for (const Case& c : cases) EXPECT_EQ(vok::net::messagePage(c.message).c_str(), c.page) << c.message;
}

// A zone away from UTC, set before anything reads the zone, so that the offset shows.
const bool zoneSet = ::setenv("TZ", "Europe/Berlin", 1) == 0;

TEST(HTTPserverResponseTest, DateIsTheLocalTimeWithItsZone) {
    ASSERT_TRUE(zoneSet);
    HTTPserverResponse response;
    response.statusCode = 200;
    std::ostringstream out;
    // writeResponse may cross a second boundary, so every second from before to after gives an
    // allowed Date line.
    const std::time_t before = std::time(nullptr);
    response.writeResponse(out);
    const std::time_t after = std::time(nullptr);
    std::vector<std::string> expected;
    for (std::time_t t = before; t <= after; ++t) {
        std::tm local{};
        char text[64];
        ::localtime_r(&t, &local);
        // The format matches the written line: day, month name, year, time and the numeric zone
        // offset, ending in CR LF.
        std::strftime(text, sizeof text, "Date: %d %b %Y %H:%M:%S %z\r\n", &local);
        expected.push_back(text);
    }
    const std::string answer = out.str();
    const std::size_t at = answer.find("Date: ");
    ASSERT_NE(at, std::string::npos);
    // Takes the raw Date line up to and including its line feed, since this test compares the
    // unmasked output.
    const std::string line = answer.substr(at, answer.find('\n', at) + 1 - at);
    EXPECT_NE(std::find(expected.begin(), expected.end(), line), expected.end())
        << line << " expected " << expected.front();
}

TEST(UrlEncodeTest, EncodesControlsBlanksPercentPlusAndHighBytes) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    // Letters, digits, -._~ and / ? = & pass through. Blank, +, % and bytes below 0x20 or from
    // 0x80 up become %XX in upper-case hex. 0x7F passes unchanged, and nullptr gives an empty
    // string.
    const Case cases[] = {
        {"", ""},
        {"abc-._~/?=&", "abc-._~/?=&"},
        {"a b+%", "a%20b%2B%25"},
        {"\x01\x1F\x20\x21", "%01%1F%20!"},
        {"caf\xE9\x80\xFF", "caf%E9%80%FF"},
        {"\x7F", "\x7F"},
    };
    for (const Case& c : cases) EXPECT_STREQ(vok::net::urlEncode(c.text).c_str(), c.encoded) << c.text;
    EXPECT_STREQ(vok::net::urlEncode(nullptr).c_str(), "");
}

}  // namespace
