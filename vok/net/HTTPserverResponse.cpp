#include <cstdint>
#include <ctime>
#include <string>

#include "vok/DateTime.h"
#include "vok/net/HTTPresponse.h"
#include "vok/net/httpStatus.h"
#include "vok/net/messagePage.h"
#include "vok/net/urlEncode.h"
#include "vok/timezone.h"

namespace vok::net {

namespace {

// The build's date and time, "Mmm dd yyyy-hh:mm:ss"; the compiler takes them from
// SOURCE_DATE_EPOCH when it is set, which makes the build reproducible.
constexpr const char* serverBanner = "VOKLIB Web Server Toolkit (" __DATE__ "-" __TIME__ ")";

// A value as it may stand in a header line: a CR, LF or NUL in it would end the line early
// and let the value write header lines (or a body) of its own.
std::string headerSafe(const STRING& value) {
    std::string safe;
    safe.reserve(static_cast<std::size_t>(value.length()));
    for (int i = 0; i < value.length(); ++i) {
        const char c = value[i];
        if (c != '\r' && c != '\n' && c != '\0') safe += c;
    }
    return safe;
}

// The present moment as local time with its zone. The offset is the one in force now (a
// daylight-saving switch while the server runs is followed). The broken-down times come from
// the reentrant conversions, which leave the process's zone state alone: several workers
// write answers at once.
STRING currentDate() {
    initTimeZone();
    const std::time_t seconds = std::time(nullptr);
    std::tm utc{};
    std::tm local{};
    gmtime_r(&seconds, &utc);
    localtime_r(&seconds, &local);
    DateTime now;
    now.date = Date(utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900);
    now.time.hour = static_cast<std::uint8_t>(utc.tm_hour);
    now.time.minute = static_cast<std::uint8_t>(utc.tm_min);
    now.time.second = static_cast<std::uint8_t>(utc.tm_sec);
    now.utcOffset = static_cast<std::int32_t>(local.tm_gmtoff);
    return formatRFC822Date(now, now.utcOffset);
}

}  // namespace

void HTTPserverResponse::writeLine(std::ostream& out, const char* name, const STRING& value) {
    out << name << ": " << headerSafe(value) << lineEnd;
}

void HTTPserverResponse::writeStatusLine(std::ostream& out) {
    out << "HTTP/1.1 " << statusCode << ' ' << headerSafe(statusText) << lineEnd;
}

void HTTPserverResponse::writeCommonLines(std::ostream& out) {
    if (!lineEnd) lineEnd = "\r\n";
    if (statusCode != 0) {
        if (statusText.isEmpty()) statusText = net::statusText(statusCode);
        writeStatusLine(out);
    }
    out << "Connection: close" << lineEnd;
    out << "Server: " << serverBanner << lineEnd;
    writeLine(out, "Date", currentDate());
    if (retryAfter >= 0) out << "Retry-After: " << retryAfter << lineEnd;
}

void HTTPserverResponse::writeCacheLines(std::ostream& out) {
    for (const Named_Field& cookie : cookies)
        out << "Set-Cookie: " << headerSafe(cookie.name) << '=' << urlEncode(cookie.value.toString().c_str()).c_str()
            << lineEnd;
    std::string cache;
    if (noCache) {
        cache = "no-cache";
        out << "Pragma: no-cache" << lineEnd;
    }
    if (maxAge >= 0) {
        if (!cache.empty()) cache += "; ";
        cache += "max-age=" + std::to_string(maxAge);
    }
    if (!cache.empty()) out << "Cache-Control: " << cache << lineEnd;
    if (!expires.isEmpty()) writeLine(out, "Expires", expires);
}

void HTTPserverResponse::writeContentType(std::ostream& out) {
    if (!lastModified.isEmpty()) writeLine(out, "Last-Modified", lastModified);
    if (!entityTag.isEmpty()) writeLine(out, "ETag", entityTag);
    out << "Content-Type: " << (contentType.isEmpty() ? std::string("text/plain") : headerSafe(contentType));
    if (!charset.isEmpty()) out << "; charset=\"" << headerSafe(charset) << '"';
    out << lineEnd;
}

void HTTPserverResponse::writeRedirection(std::ostream& out) {
    const std::string target = headerSafe(location);
    out << "Location: " << target << lineEnd;
    out << "Content-Type: text/plain" << lineEnd;
    out << "Content-Length: " << target.size() + std::char_traits<char>::length(lineEnd) << lineEnd << lineEnd;
    out << target << lineEnd;
}

void HTTPserverResponse::writeMessagePage(std::ostream& out) {
    out << "Pragma: no-cache" << lineEnd;
    out << "Cache-Control: no-cache" << lineEnd;
    out << "Content-Type: text/html" << lineEnd << lineEnd;
    const STRING page = messagePage(message);
    out.write(page.c_str(), page.length());
}

void HTTPserverResponse::writeResponse(std::ostream& out) {
    writeCommonLines(out);
    if (!message.isEmpty()) {
        writeMessagePage(out);
    } else {
        writeCacheLines(out);
        if (!location.isEmpty()) {
            writeRedirection(out);
        } else {
            writeContentType(out);
            out << "Content-Length: " << body.getCount() << lineEnd << lineEnd;
            out.write(body.begin(), body.getCount());
        }
    }
    out.flush();
}

void HTTPserverResponse::writeHead(std::ostream& out) {
    writeCommonLines(out);
    writeCacheLines(out);
    writeContentType(out);
    out << lineEnd;
    out.flush();
}

}  // namespace vok::net
