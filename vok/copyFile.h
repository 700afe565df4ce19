// Copying a file with its times.
#pragma once

#include <cstddef>

#include "vok/STRING.h"

namespace vok {

inline constexpr std::size_t copyBufferSize = 4 * 1024 * 1024;

// Copies source to target in blocks of copyBufferSize, then gives the target the source's
// modification time and an access time not earlier than that. Raises OpenReadError for a
// missing or unreadable source, OpenWriteError when the target cannot be created or is the
// source itself, WriteError when the copy comes out short (the target is removed then),
// DateError when the times cannot be set, AllocError when no buffer can be had.
void copyFile(const STRING& source, const STRING& target);

}  // namespace vok
