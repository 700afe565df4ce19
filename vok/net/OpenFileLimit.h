// How many connections a server may hold, from how many files the process may open.
#pragma once

#include <cstdint>

#include "vok/net/RequestCollector.h"

namespace vok::net {

// Raises the process's soft limit of open files to its hard limit; returns the soft limit it
// then has (the old one when it cannot be raised).
std::uint64_t raiseOpenFileLimit() noexcept;

// The caps of a server in a process that may open that many files, with room kept for those
// it opens besides (the database, files, pipes, the connections its workers and queue hold).
// At most mostConnections in all, at least a few.
RequestCollector::Caps capsForOpenFiles(std::uint64_t openFiles, std::uint64_t keptBesides);

}  // namespace vok::net
