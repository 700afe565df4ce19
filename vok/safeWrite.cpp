#include "vok/safeWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "vok/copyFile.h"
#include "vok/files.h"

namespace vok {
namespace {

STRING newName(const STRING& name) { return name + ".new"; }
STRING backupName(const STRING& name) { return name + ".backup"; }

// Side files tried before giving up: name.new, name.new.1 ... name.new.99.
constexpr int sideNameAttempts = 100;

// Makes the current file the backup while it stays in place under its own name: a second
// link where the file system has them, else a rename.
void keepAsBackup(const STRING& name)
{
    const STRING backup = backupName(name);
    removeFile(backup);
    if (::link(fileSystemPath(name).c_str(), fileSystemPath(backup).c_str()) != 0 && errno != ENOENT)
        renameFile(name, backup);
}

// Creates the side file, never through a link and never over anything that is there:
// name.new, or the first of name.new.1, name.new.2 ... that does not exist. Its name, or
// empty (errno set) when none could be created.
STRING createSideFile(const STRING& name)
{
    for (int attempt = 0; attempt < sideNameAttempts; ++attempt) {
        STRING side = newName(name);
        if (attempt > 0)
            side += ("." + std::to_string(attempt)).c_str();
        const int fd = ::open(fileSystemPath(side).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return side;
        }
        if (errno != EEXIST)
            break;
    }
    return STRING();
}

// Writes what the system holds of a file (or folder) through to the disk: 0 or -1.
int syncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return -1;
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The side file on the disk, renamed over the target, and the rename on the disk too.
int replaceBySideFile(const STRING& name, int mode, const STRING& side)
{
    if (syncPath(fileSystemPath(side), O_NOFOLLOW) != 0)
        return -1;
    if (mode == SAFE_WRITE_BACKUP)
        keepAsBackup(name);
    if (renameFile(side, name) != 0)
        return -1;
    return syncPath(folderOf(fileSystemPath(name)), O_DIRECTORY);
}

} // namespace

STRING safeWriteName(const STRING& name, int mode)
{
    switch (mode) {
    case SAFE_WRITE_NEW:
    case SAFE_WRITE_BACKUP:
        return createSideFile(name);
    case SAFE_WRITE_COPY:
        copyFile(name, backupName(name));
        return name;
    default:
        return name;
    }
}

int safeWriteCommit(const STRING& name, int mode, const STRING& written)
{
    switch (mode) {
    case SAFE_WRITE_NEW:
    case SAFE_WRITE_BACKUP:
        return replaceBySideFile(name, mode, written);
    default:
        return 0;
    }
}

void safeWriteRollback(const STRING& name, int mode, const STRING& written) noexcept
{
    switch (mode) {
    case SAFE_WRITE_NEW:
    case SAFE_WRITE_BACKUP:
        removeFile(written);
        break;
    case SAFE_WRITE_COPY:
        try {
            copyFile(backupName(name), name);
            removeFile(backupName(name));
        } catch (...) {
            // The backup stays where it is: the old content is not lost.
        }
        break;
    default:
        break;
    }
}

} // namespace vok
