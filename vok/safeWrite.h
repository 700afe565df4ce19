// Replacing a file safely: the steps basic_ofstream takes when it opens, commits and rolls
// back a write. ".new" and ".backup" are appended to the whole name.
#pragma once

#include "vok/STRING.h"

namespace vok {

// Safe-write modes.
inline constexpr int SAFE_WRITE_DIRECT = 0;  // write the file itself, nothing to undo
inline constexpr int SAFE_WRITE_NEW = 1;     // write name.new, rename it over name on commit
inline constexpr int SAFE_WRITE_COPY = 2;    // copy name to name.backup, write name, copy back on rollback
inline constexpr int SAFE_WRITE_BACKUP = 3;  // write name.new; on commit the old name becomes name.backup

// The file to open for writing. Modes 1 and 3 create the side file here, exclusively and
// never through a link: name.new, or name.new.1, name.new.2 ... when that exists; empty
// (errno set) when none can be created. Mode 2 first copies name to name.backup and raises
// the copy's error when that fails (so mode 2 needs an existing file).
STRING safeWriteName(const STRING& name, int mode);
// Puts the written file (what safeWriteName gave) in place: 0, or -1 (errno set) when it
// could not be put in place. The side file reaches the disk before it is renamed over the
// target, and the folder after it; the target never disappears on the way.
int safeWriteCommit(const STRING& name, int mode, const STRING& written);
// Undoes an unfinished write. Never raises: when the backup of mode 2 cannot be copied
// back, it stays in place.
void safeWriteRollback(const STRING& name, int mode, const STRING& written) noexcept;

} // namespace vok
