#include "vok/net/messagePage.h"

namespace vok::net {

STRING messagePage(const STRING& message)
{
    return message;
}

} // namespace vok::net
