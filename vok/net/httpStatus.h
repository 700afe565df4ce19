// The status texts the server writes when a handler sets none.
#pragma once

namespace vok::net {

// The text of a status code; a code the table does not know gets the text of 500.
const char* statusText(int statusCode) noexcept;

}  // namespace vok::net
