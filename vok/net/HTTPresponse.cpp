/*
 * Resets by assigning a new response and replaces the body with the text's bytes.
 */
#include "vok/net/HTTPresponse.h"

namespace vok::net {

void HTTPresponse::reset() { *this = HTTPresponse(); }

void HTTPresponse::setBody(const STRING& text) {
    body.clear();
    body.appendData(text.c_str(), static_cast<std::uint32_t>(text.length()));
}

}  // namespace vok::net
