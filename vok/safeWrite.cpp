#include "vok/safeWrite.h"

#include <cerrno>
#include <unistd.h>

#include "vok/copyFile.h"
#include "vok/files.h"

namespace vok {
namespace {

STRING newName(const STRING& name) { return name + ".new"; }
STRING backupName(const STRING& name) { return name + ".backup"; }

// Makes the current file the backup while it stays in place under its own name: a second
// link where the file system has them, else a rename.
void keepAsBackup(const STRING& name)
{
    const STRING backup = backupName(name);
    removeFile(backup);
    if (::link(fileSystemPath(name).c_str(), fileSystemPath(backup).c_str()) != 0 && errno != ENOENT)
        renameFile(name, backup);
}

} // namespace

STRING safeWriteName(const STRING& name, int mode)
{
    switch (mode) {
    case SAFE_WRITE_NEW:
    case SAFE_WRITE_BACKUP:
        return newName(name);
    case SAFE_WRITE_COPY:
        copyFile(name, backupName(name));
        return name;
    default:
        return name;
    }
}

int safeWriteCommit(const STRING& name, int mode)
{
    switch (mode) {
    case SAFE_WRITE_BACKUP:
        keepAsBackup(name);
        return renameFile(newName(name), name);
    case SAFE_WRITE_NEW:
        return renameFile(newName(name), name);
    default:
        return 0;
    }
}

void safeWriteRollback(const STRING& name, int mode) noexcept
{
    switch (mode) {
    case SAFE_WRITE_NEW:
    case SAFE_WRITE_BACKUP:
        removeFile(newName(name));
        break;
    case SAFE_WRITE_COPY:
        try {
            copyFile(backupName(name), name);
            removeFile(backupName(name));
        } catch (...) {
            // The backup stays where it is: the old content is not lost.
        }
        removeFile(newName(name));
        break;
    default:
        break;
    }
}

} // namespace vok
