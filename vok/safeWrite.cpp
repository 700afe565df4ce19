#include "vok/safeWrite.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "vok/exceptions.h"
#include "vok/files.h"

namespace vok {
namespace {

std::atomic<SafeWriteHook> stepHook{nullptr};

void reached(SafeWriteStep step, const STRING& path) {
    if (const SafeWriteHook hook = stepHook.load()) hook(step, path);
}

STRING newName(const STRING& name) { return name + ".new"; }
STRING backupName(const STRING& name) { return name + ".backup"; }

// How a file the write writes is opened: never through a link at its name, and never waiting
// for the other end of a FIFO.
constexpr int writeFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// The error that refuses anything but a file: a folder is one, everything else another.
constexpr int notAFileError = EINVAL;
int notAFile(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : notAFileError;
}

// Side files tried before giving up: name.new, name.new.1 ... name.new.99.
constexpr int sideNameAttempts = 100;

// Closes a descriptor when it goes out of scope, keeping errno.
class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd; }
    // Hands the descriptor over: it is no longer closed here.
    int release() noexcept { return std::exchange(fd, -1); }

private:
    int fd;
};

FileIdentity identityOf(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0) return {};
    return {info.st_dev, info.st_ino};
}

// True while the name itself (a link is not followed) is the file.
bool names(const STRING& path, const FileIdentity& file) {
    struct stat info;
    return file.inode != 0 && ::lstat(fileSystemPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           FileIdentity{info.st_dev, info.st_ino} == file;
}

// Removes the name only while it still is the file this write made.
void removeOwn(const STRING& path, const FileIdentity& file) {
    if (names(path, file)) removeFile(path);
}

// Makes the current file the backup while it stays in place under its own name: a second
// link where the file system has them, else a rename. 0, or -1 (errno set) when what is there
// could not be kept (something that cannot be removed stands at the backup's name); a missing
// file has nothing to keep.
int keepAsBackup(const STRING& name) {
    const STRING backup = backupName(name);
    removeFile(backup);
    if (::link(fileSystemPath(name).c_str(), fileSystemPath(backup).c_str()) == 0 || errno == ENOENT) return 0;
    return renameFile(name, backup);
}

// Creates a side file of base, never through a link and never over anything that is there:
// base.new, or the first of base.new.1, base.new.2 ... that does not exist; kept open. No
// path (errno set) when none could be created.
SafeWriteFile createSideFile(const STRING& base) {
    for (int attempt = 0; attempt < sideNameAttempts; ++attempt) {
        STRING side = newName(base);
        if (attempt > 0) side += ("." + std::to_string(attempt)).c_str();
        const int fd = ::open(fileSystemPath(side).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return {side, fd, identityOf(fd), {}};
        if (errno != EEXIST) break;
    }
    return {};
}

// Writes what the system holds of a folder through to the disk: 0 or -1.
int syncFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() < 0 ? -1 : ::fsync(fd.get());
}

// Copies everything from one descriptor's position on to the other: 0, or the error number.
int copyDescriptor(int from, int to) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return w < 0 ? errno : EIO;
            done += w;
        }
    }
}

// The copy that mode 2 keeps: name's content and times in name.backup. Name must be a file
// (not a link, a FIFO or a folder); copied tells which. The copy is written into a fresh side
// file and put on the disk before it is renamed over name.backup, so a link or file that
// stands at name.backup is replaced, never written through.
FileIdentity makeBackup(const STRING& name, FileIdentity& copied) {
    const Descriptor source(
        ::open(fileSystemPath(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat sourceInfo;
    if (source.get() < 0 || ::fstat(source.get(), &sourceInfo) != 0) throw OpenReadError(name, errno);
    if (const int refused = notAFile(sourceInfo)) {
        errno = 0;  // the one reason is the refusal's
        throw OpenReadError(name, refused);
    }
    copied = {sourceInfo.st_dev, sourceInfo.st_ino};
    const STRING backup = backupName(name);
    SafeWriteFile side = createSideFile(backup);
    if (side.fd < 0) throw OpenWriteError(backup, errno);
    const Descriptor target(side.fd);
    reached(SafeWriteStep::SideFileCreated, side.path);

    int failure = copyDescriptor(source.get(), target.get());
    // The source's times; the access time not earlier than the modification.
    const bool accessedLater = sourceInfo.st_atim.tv_sec >= sourceInfo.st_mtim.tv_sec;
    const struct timespec times[2] = {accessedLater ? sourceInfo.st_atim : sourceInfo.st_mtim, sourceInfo.st_mtim};
    if (failure == 0 && (::futimens(target.get(), times) != 0 || ::fsync(target.get()) != 0)) failure = errno;
    if (failure != 0) {
        removeOwn(side.path, side.file);
        throw WriteError(backup, failure);
    }
    reached(SafeWriteStep::BackupCopied, side.path);
    if (!names(side.path, side.file)) throw OpenWriteError(backup, ESTALE);
    if (renameFile(side.path, backup) != 0) {
        const int error = errno;
        removeOwn(side.path, side.file);
        throw OpenWriteError(backup, error);
    }
    syncFolder(fileSystemPath(backup));
    return side.file;
}

// An empty file of the write's own in name's place, made beside it and renamed over it, so
// that a file with further names keeps its content under them.
SafeWriteFile replaceByFreshFile(const STRING& name) {
    SafeWriteFile fresh = createSideFile(name);
    if (fresh.fd < 0) return {};
    if (renameFile(fresh.path, name) != 0) {
        const int error = errno;
        ::close(fresh.fd);
        removeOwn(fresh.path, fresh.file);
        errno = error;
        return {};
    }
    fresh.path = name;
    return fresh;
}

// Name itself, opened for writing and emptied (created first with O_CREAT). Only a file is
// written: a link at the name, a FIFO, a device or a folder is refused without waiting for
// anyone, a file with further names is replaced instead of written into, and, given expected,
// name must still be that file. No path (errno set) when refused.
SafeWriteFile openTarget(const STRING& name, int createFlag, const FileIdentity* expected) {
    Descriptor fd(::open(fileSystemPath(name).c_str(), writeFlags | createFlag, 0666));
    struct stat info;
    if (fd.get() < 0) {
        if (errno == ENXIO) errno = notAFileError;  // a FIFO or socket with no one at the other end
        return {};
    }
    if (::fstat(fd.get(), &info) != 0) return {};
    if (const int refused = notAFile(info)) {
        errno = refused;
        return {};
    }
    if (expected && !(FileIdentity{info.st_dev, info.st_ino} == *expected)) {
        errno = ESTALE;
        return {};
    }
    if (info.st_nlink > 1) return replaceByFreshFile(name);
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0 || ::ftruncate(fd.get(), 0) != 0)
        return {};
    return {name, fd.release(), {info.st_dev, info.st_ino}, {}};
}

// Mode 2's rollback: the backup's content back into the file that was written, as long as
// both names still stand for the files of this write; then the backup goes.
void restoreBackup(const STRING& name, const SafeWriteFile& written) {
    const STRING backup = backupName(name);
    const Descriptor source(
        ::open(fileSystemPath(backup).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (source.get() < 0 || !(identityOf(source.get()) == written.backup)) return;
    const Descriptor target(::open(fileSystemPath(name).c_str(), writeFlags));
    if (target.get() < 0 || !(identityOf(target.get()) == written.file) || ::ftruncate(target.get(), 0) != 0) return;
    if (copyDescriptor(source.get(), target.get()) == 0 && ::fsync(target.get()) == 0)
        removeOwn(backup, written.backup);
}

// The side file on the disk, renamed over the target, and the rename on the disk too.
int replaceBySideFile(const STRING& name, int mode, const SafeWriteFile& side) {
    if (::fsync(side.fd) != 0) return -1;
    reached(SafeWriteStep::AboutToRename, side.path);
    if (!names(side.path, side.file)) {
        errno = ESTALE;
        return -1;
    }
    if (mode == SAFE_WRITE_BACKUP && keepAsBackup(name) != 0) return -1;
    if (renameFile(side.path, name) != 0) return -1;
    return syncFolder(fileSystemPath(name));
}

}  // namespace

SafeWriteFile safeWriteOpen(const STRING& name, int mode) {
    switch (mode) {
        case SAFE_WRITE_NEW:
        case SAFE_WRITE_BACKUP: {
            SafeWriteFile side = createSideFile(name);
            if (side.fd >= 0) reached(SafeWriteStep::SideFileCreated, side.path);
            return side;
        }
        case SAFE_WRITE_COPY: {
            FileIdentity copied;
            const FileIdentity backup = makeBackup(name, copied);
            SafeWriteFile target = openTarget(name, 0, &copied);
            if (target.fd < 0) {
                const int error = errno;
                removeOwn(backupName(name), backup);  // the target is untouched
                errno = error;
            }
            target.backup = backup;
            return target;
        }
        default:
            return openTarget(name, O_CREAT, nullptr);
    }
}

int safeWriteCommit(const STRING& name, int mode, const SafeWriteFile& written) {
    switch (mode) {
        case SAFE_WRITE_NEW:
        case SAFE_WRITE_BACKUP:
            return replaceBySideFile(name, mode, written);
        default:
            return 0;
    }
}

void safeWriteRollback(const STRING& name, int mode, const SafeWriteFile& written) noexcept {
    switch (mode) {
        case SAFE_WRITE_NEW:
        case SAFE_WRITE_BACKUP:
            removeOwn(written.path, written.file);
            break;
        case SAFE_WRITE_COPY:
            try {
                restoreBackup(name, written);
            } catch (...) {
                // The backup stays where it is: the old content is not lost.
            }
            break;
        default:
            break;
    }
}

void setSafeWriteHook(SafeWriteHook hook) noexcept { stepHook.store(hook); }

}  // namespace vok
