/*
 * Reads one request through the connection's stream buffer, calls the handler for its method and
 * sends the answer. handleRequest resets the per-request state and deadlines. readHead then takes
 * the request line and header lines, checks the announced body and fixes bodyLimit_, and a nonzero
 * status from the head or the handler is sent as the response. While headerMode_ is set, readLine
 * enforces the line and head limits, and underflow turns a cancel or a passed deadline into
 * headStatus_ 400. After the head, underflow ends the input at bodyLimit_.
 */
#include "vok/net/HTTPserverBase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "vok/DynamicVar.h"
#include "vok/T_STRING.h"
#include "vok/net/RequestFraming.h"

namespace vok::net {

namespace {

// The characters of a method name (a token).
bool isTokenCharacter(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isToken(const STRING& text) noexcept {
    if (text.isEmpty()) return false;
    for (int i = 0; i < text.length(); ++i)
        if (!isTokenCharacter(text[i])) return false;
    return true;
}

}  // namespace

void HTTPserverBase::handleRequest() {
    beginRequest();
    int status = readHead();
    // A 0 from readHead lets the handler run; a 0 from dispatch means the handler has answered
    // itself, so nothing more is sent.
    if (status == 0) status = dispatch();
    if (status != 0) {
        response.statusCode = status;
        sendResponse();
    }
    // Read to its end (nothing refused, nothing left over): the client only waits for our close.
    setInputComplete(headStatus_ == 0 && received_ == bodyLimit_ && gptr() == egptr());
}

void HTTPserverBase::beginRequest() {
    // Header mode makes readLine check the line and head limits and lets underflow read without
    // regard to bodyLimit_.
    headerMode_ = true;
    consumedCharacters = 0;
    received_ = 0;
    bodyLimit_ = 0;
    headStatus_ = 0;
    transferCoded_ = false;
    announcedLength_ = 0;
    const auto now = std::chrono::steady_clock::now();
    idleDeadline_ = now + std::chrono::milliseconds(limits.idleMs);
    deadline_ = now + std::chrono::milliseconds(limits.requestDeadlineMs);
    request.method.clear();
    request.url.clear();
    request.contentLength = 0;
    request.hasContentLength = false;
    request.headerFields.clear();
    request.body.clear();
    response.reset();
}

int HTTPserverBase::readHead() {
    readRequestLine();
    int status = headStatus_ ? headStatus_ : readHeaderLines();
    // Cleared before beginBody, so that from here on underflow stops at bodyLimit_.
    headerMode_ = false;
    if (status == 0) status = checkBody();
    if (status == 0) beginBody();
    return status;
}

// A request line that is not ended, or whose method is no name, is no request.
void HTTPserverBase::readRequestLine() {
    T_STRING line(readLine());
    request.method = line.getFirstToken(" ");
    request.url = line.getNextToken();
    // A 431 or 400 already set while reading the line is kept.
    if (!headStatus_ && (!lineEnded_ || !isToken(request.method))) headStatus_ = 400;
}

// The head ends with an empty line; input that ends before it is refused.
int HTTPserverBase::readHeaderLines() {
    for (int lines = 0;; ++lines) {
        const STRING line = readLine();
        if (headStatus_) return headStatus_;
        if (!lineEnded_) return 400;
        if (line.isEmpty()) return 0;
        // lines counts the header lines taken so far: with headerLines 100, a 101st non-empty line
        // answers 431, while an empty line after 100 still ends the head.
        if (lines == limits.headerLines) return 431;
        if (const int status = takeHeader(line)) return status;
    }
}

int HTTPserverBase::takeHeader(const STRING& line) {
    const int colon = line.searchChar(':');
    if (colon < 0) {
        // A line without a colon is stored whole, with its own text as the name.
        request.headerFields.setField(line.c_str(), DynamicVar(line));
        return 0;
    }
    const CI_STRING name = line.leftString(colon);
    STRING value = line.subString(colon + 1, line.length());
    value.trim();
    // Content-Length goes to announcedLength_ and is not stored among headerFields.
    if (name == "Content-Length") return takeContentLength(value);
    // Only noted here, and the field is still stored; checkBody refuses any transfer coding with
    // 501.
    if (name == "Transfer-Encoding") transferCoded_ = true;
    request.headerFields.setField(name.c_str(), DynamicVar(value));
    return 0;
}

// Only digits make a length; a second length that disagrees with the first makes the end of
// the body ambiguous. Both answer 400.
int HTTPserverBase::takeContentLength(const STRING& value) {
    const auto length = contentLengthValue(std::string_view(value.c_str(), static_cast<std::size_t>(value.length())));
    if (!length || (request.hasContentLength && *length != announcedLength_)) return 400;
    request.hasContentLength = true;
    announcedLength_ = *length;
    return 0;
}

int HTTPserverBase::checkBody() const {
    if (transferCoded_) return 501;
    // A negative bodyBytes counts as 0, which still lets an announced length of 0 through.
    if (request.hasContentLength && announcedLength_ > static_cast<std::uint64_t>(std::max(limits.bodyBytes, 0)))
        return 413;
    return 0;
}

// The body is the announced bytes and nothing after them: bytes that came with the head
// beyond the body are cut off the input.
void HTTPserverBase::beginBody() {
    // Fits: announcedLength_ is at most bodyBytes, an int32, or 0 without a Content-Length.
    request.contentLength = static_cast<std::int32_t>(announcedLength_);
    // Example: 1048576 announced bytes at 65536 per second move the deadline on by 16000 ms.
    if (limits.minimumBytesPerSecond > 0)
        deadline_ += std::chrono::milliseconds(static_cast<std::int64_t>(announcedLength_) * 1000 /
                                               limits.minimumBytesPerSecond);
    // Example: received_ 1000 with 300 bytes buffered and a length of 100 gives bodyLimit_ 800,
    // and the get area is cut to 100 bytes; underflow then finds 800 - 1000 <= 0 and ends the
    // input, leaving 200 bytes unread.
    const std::int64_t buffered = egptr() - gptr();
    bodyLimit_ = received_ - buffered + request.contentLength;
    if (buffered > request.contentLength) setg(eback(), gptr(), gptr() + request.contentLength);
}

int HTTPserverBase::dispatch() {
    const CI_STRING& method = request.method;
    if (method == "get") return handleGetRequest(request.url);
    if (method == "head") return handleHeadRequest();
    if (method == "post") return handlePostRequest(request.url);
    if (method == "put") return handlePutRequest();
    return 501;
}

HTTPserverBase::int_type HTTPserverBase::underflow() {
    using namespace std::chrono;
    int maxBytes = getBufferSize();
    if (!headerMode_) {
        // In the body, the socket is never asked for more than the bytes the body still lacks.
        const std::int64_t left = bodyLimit_ - received_;
        if (left <= 0) return traits_type::eof();
        maxBytes = static_cast<int>(std::min<std::int64_t>(left, maxBytes));
    }
    // Nothing received yet: the client must begin soon; else the whole request has its deadline.
    const auto deadline = received_ == 0 ? std::min(idleDeadline_, deadline_) : deadline_;
    // Rounded up, so that a wait that ends early never looks like silence before the deadline.
    const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
    // The wait is bounded by both the time left and getWaitTime; with no time left, the input ends
    // without receiving.
    const int_type result = left > 0 ? receive(maxBytes, static_cast<int>(std::min<std::int64_t>(left, getWaitTime())))
                                     : traits_type::eof();
    if (!traits_type::eq_int_type(result, traits_type::eof())) {
        received_ += egptr() - gptr();
    } else if (headerMode_ && !headStatus_ && (getLastError() == ECANCELED || steady_clock::now() >= deadline)) {
        headStatus_ = 400;  // too late, or the server stops: the head is not taken
    }
    return result;
}

STRING HTTPserverBase::readLine() {
    std::string line;
    lineEnded_ = false;
    // sgetc refills through underflow when the buffer is empty; its end of input leaves lineEnded_
    // false.
    while (!traits_type::eq_int_type(sgetc(), traits_type::eof())) {
        const std::size_t available = static_cast<std::size_t>(egptr() - gptr());
        const char* start = gptr();
        const char* lineFeed = static_cast<const char*>(std::memchr(start, '\n', available));
        // taken includes the line feed; without one, the whole buffer is taken and the loop
        // refills it.
        const std::size_t taken = lineFeed ? static_cast<std::size_t>(lineFeed - start) + 1 : available;
        for (const char* p = start; p < start + taken; ++p)
            if (*p != '\r' && *p != '\n') line += *p;
        gbump(static_cast<int>(taken));
        consumedCharacters += static_cast<std::int32_t>(taken);
        // Checked after each buffered piece, so a piece is consumed in full before the limit stops
        // the line.
        if (headerMode_ &&
            (line.size() > static_cast<std::size_t>(limits.lineBytes) || consumedCharacters > limits.headBytes)) {
            headStatus_ = 431;
            break;
        }
        if (lineFeed) {
            lineEnded_ = true;
            break;
        }
    }
    return STRING(line.c_str(), static_cast<int>(line.size()));
}

int HTTPserverBase::handleGetRequest(const STRING&) { return 501; }

int HTTPserverBase::handlePutRequest() { return 501; }

int HTTPserverBase::handleHeadRequest() { return 501; }

int HTTPserverBase::handlePostData(const STRING&, const PODarray<char>&) { return 501; }

int HTTPserverBase::handlePostRequest(const STRING& url) {
    if (!request.hasContentLength) return 411;
    if (!readBody()) return 400;
    return handlePostData(url, request.body);
}

bool HTTPserverBase::readBody() {
    const std::int32_t announced = request.contentLength;
    request.body.clear();
    request.body.setGrowthStep(static_cast<std::uint32_t>(std::max(getBufferSize(), 1)));
    // Creates the element at index announced, after the body's bytes, as the place for the closing
    // NUL.
    request.body.getOrCreateElement(static_cast<std::uint32_t>(announced)) = 0;
    // sgetn stops where underflow ends the input, at bodyLimit_ or when the time runs out.
    const std::streamsize got = sgetn(request.body.begin(), announced);
    if (got < announced) request.body.setCapacity(static_cast<std::uint32_t>(got) + 1, true);
    request.body[static_cast<std::uint32_t>(got)] = 0;
    request.contentLength = static_cast<std::int32_t>(got);
    return got == announced;
}

void HTTPserverBase::sendResponse() {
    if (response.statusCode == 0) response.statusCode = 500;
    std::ostream out(this);
    response.writeResponse(out);
}

void HTTPserverBase::sendResponseHead() {
    if (response.statusCode == 0) response.statusCode = 500;
    std::ostream out(this);
    response.writeHead(out);
}

}  // namespace vok::net
