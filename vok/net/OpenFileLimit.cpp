/*
 * Raises the process's open-file soft limit and turns the count of files it may open into
 * connection caps, keeping room for other descriptors.
 */
#include "vok/net/OpenFileLimit.h"

#include <sys/resource.h>

#include <algorithm>

namespace vok::net {

namespace {

// Each idle connection costs memory too; more than this are not held at once.
constexpr std::uint64_t mostConnections = 16384;
constexpr std::uint64_t fewestConnections = 8;

}  // namespace

std::uint64_t raiseOpenFileLimit() noexcept {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(limit.rlim_cur);
}

RequestCollector::Caps capsForOpenFiles(std::uint64_t openFiles, std::uint64_t keptBesides) {
    // With 1024 files and 64 kept besides, total is 960; keeping as many as may be opened gives 0,
    // raised to 8, and an unlimited UINT64_MAX is lowered to 16384.
    const std::uint64_t total =
        std::clamp(openFiles > keptBesides ? openFiles - keptBesides : 0, fewestConnections, mostConnections);
    RequestCollector::Caps caps;
    caps.total = static_cast<int>(total);
    // The per-address cap never exceeds the total: with total 8, the default 32 becomes 8.
    caps.perAddress = std::min(caps.perAddress, caps.total);
    return caps;
}

}  // namespace vok::net
