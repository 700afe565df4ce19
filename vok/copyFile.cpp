#include "vok/copyFile.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <sys/stat.h>

#include "vok/DirectoryEntry.h"
#include "vok/STDfile.h"
#include "vok/exceptions.h"
#include "vok/files.h"

namespace vok {
namespace {

// Each copy has its own buffer, so copies on different threads cannot mix their data.
std::unique_ptr<char[]> allocateCopyBuffer() {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[copyBufferSize]);
    if (!buffer) throw AllocError();
    return buffer;
}

bool isSameFile(std::FILE* source, const STRING& target) {
    struct stat opened;
    struct stat existing;
    return ::fstat(::fileno(source), &opened) == 0 && ::stat(fileSystemPath(target).c_str(), &existing) == 0 &&
           opened.st_dev == existing.st_dev && opened.st_ino == existing.st_ino;
}

// Copies every byte; 0 on success, else the error number of the failed read or write.
int copyContents(std::FILE* from, std::FILE* to, char* buffer) {
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, copyBufferSize, from);
        if (n > 0 && std::fwrite(buffer, 1, n, to) != n) return errno != 0 ? errno : EIO;
        if (n < copyBufferSize) return std::ferror(from) ? (errno != 0 ? errno : EIO) : 0;
    }
}

}  // namespace

void copyFile(const STRING& source, const STRING& target) {
    const std::unique_ptr<char[]> buffer = allocateCopyBuffer();
    DirectoryEntry(source).findFile();  // a missing source raises OpenReadError naming it

    STDfile from(openFile(source, "rb"));
    if (!from) {
        const int error = errno;
        throw OpenReadError(source, error);
    }
    // Opening the target for writing would truncate the source when both are one file.
    if (isSameFile(from.get(), target)) {
        errno = 0;
        OpenWriteError error(target, 0);
        error.appendCause("source and target are the same file");
        throw error;
    }
    STDfile to(openFile(target, "wb"));
    if (!to) {
        const int error = errno;
        throw OpenWriteError(target, error);
    }

    errno = 0;
    int failure = copyContents(from.get(), to.get(), buffer.get());
    // The final flush happens at close: a full disk may only show here.
    if (to.close() != 0 && failure == 0) failure = errno != 0 ? errno : EIO;
    if (failure != 0) {
        removeFile(target);
        errno = failure;
        throw WriteError(target, failure);
    }
    from.close();

    // The source's times after the read.
    DirectoryEntry read(source);
    read.findFile();
    const std::time_t modification = read.modification.toUnixTime();
    const std::time_t access = std::max(read.access.toUnixTime(), modification);
    const FileTimes times{access, modification};
    if (setFileTimes(target, &times) != 0) {
        const int error = errno;
        throw DateError(target, error);
    }
}

}  // namespace vok
