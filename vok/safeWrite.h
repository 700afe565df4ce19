// Replacing a file safely: the steps basic_ofstream takes when it opens, commits and rolls
// back a write. ".new" and ".backup" are appended to the whole name.
#pragma once

#include <sys/types.h>

#include "vok/STRING.h"

namespace vok {

// Safe-write modes.
inline constexpr int SAFE_WRITE_DIRECT = 0;  // write the file itself, nothing to undo
inline constexpr int SAFE_WRITE_NEW = 1;     // write name.new, rename it over name on commit
inline constexpr int SAFE_WRITE_COPY = 2;    // copy name to name.backup, write name, copy back on rollback
inline constexpr int SAFE_WRITE_BACKUP = 3;  // write name.new; on commit the old name becomes name.backup

// Which file on its volume a descriptor or a name stands for.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The file a write goes to, opened once: everything is written through fd, and later steps
// touch a name only while it still names that file.
struct SafeWriteFile {
    STRING path;          // the target itself or the side file; empty when nothing was opened
    int fd = -1;          // open for writing; whoever attaches it to a stream closes it
    FileIdentity file;    // what fd is
    FileIdentity backup;  // mode 2: the backup made at the open
};

// Opens the file to write. Modes 1 and 3 create the side file here, exclusively and never
// through a link: name.new, or name.new.1, name.new.2 ... when that exists; no path (errno
// set) when none can be created. Mode 2 first copies name into a fresh side file, puts it on
// the disk and renames it over name.backup; the copy's failure raises (OpenReadError for a
// missing name, so mode 2 needs an existing file). Modes 0 and 2 write name itself, and only
// when it is a file: a link at the name, a FIFO, a device or a folder is refused (EISDIR for
// a folder, EINVAL for the rest; mode 2 raises OpenReadError) without waiting on it, and a
// file that has further names is replaced by a fresh one, so they keep their content.
SafeWriteFile safeWriteOpen(const STRING& name, int mode);
// Puts the written file in place while its descriptor is still open: 0, or -1 (errno set)
// when it could not be put in place. The side file reaches the disk before it is renamed
// over the target, and the folder after it; the target never disappears on the way, and a
// side name that no longer names the written file is never renamed. Mode 3 puts nothing in
// place when the old file cannot be kept as name.backup.
int safeWriteCommit(const STRING& name, int mode, const SafeWriteFile& written);
// Undoes an unfinished write. Never raises: when the backup of mode 2 cannot be copied
// back, it stays in place. Only the files this write made are removed.
void safeWriteRollback(const STRING& name, int mode, const SafeWriteFile& written) noexcept;

// The points between the steps of a safe write, where a test may change the folder.
enum class SafeWriteStep {
    SideFileCreated,  // the side file (or mode 2's backup side file) exists, nothing written
    BackupCopied,     // mode 2: the copy is on the disk, not yet renamed over name.backup
    AboutToRename,    // the written side file is on the disk, not yet renamed over the target
};
// Called at every step with the name concerned; null (the default) calls nothing.
using SafeWriteHook = void (*)(SafeWriteStep step, const STRING& path);
void setSafeWriteHook(SafeWriteHook hook) noexcept;

}  // namespace vok
