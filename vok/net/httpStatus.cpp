/*
 * Maps an HTTP status code to its reason text by a linear scan of a fixed table, falling back to
 * the text of 500.
 */
#include "vok/net/httpStatus.h"

namespace vok::net {

namespace {

struct Status {
    int code;
    const char* text;
};

constexpr Status statusTable[] = {
    {200, "OK"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {304, "Not Modified"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {404, "Object Not Found"},
    {411, "Length Required"},
    {413, "Payload Too Large"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {503, "Service Unavailable"},
};

}  // namespace

const char* statusText(int statusCode) noexcept {
    for (const Status& status : statusTable)
        if (status.code == statusCode) return status.text;
    // One level of recursion only, because 500 is in the table.
    return statusText(500);
}

}  // namespace vok::net
