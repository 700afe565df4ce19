/*
 * Directory entries are filled from statx records and ordered by a chosen sort type. findFile
 * opens one path and reads its record on the open descriptor, falling back to a one-entry
 * directory listing when the open fails; compare picks the key by sort type and breaks ties by
 * case-insensitive name.
 */
#include "vok/DirectoryEntry.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vok/DirectoryList.h"
#include "vok/exceptions.h"
#include "vok/files.h"

namespace vok {
namespace {

int sign(int value) { return (value > 0) - (value < 0); }

template <class T>
int compareValues(const T& a, const T& b) {
    return (a > b) - (a < b);
}

int compareTimes(const DateTime& a, const DateTime& b) {
    const int byDate = compareValues(a.date, b.date);
    return byDate != 0 ? byDate : compareValues(a.time, b.time);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : fd(fd) {}
    ~FileDescriptor() {
        // Closes the descriptor on every exit from findFile, including the throw after statx
        // fails.
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const noexcept { return fd; }

private:
    int fd;
};

// The time a sort type orders by, null for the others.
DateTime DirectoryEntry::*timeSortedBy(DirectoryEntry::SortType sortType) {
    switch (sortType) {
        case DirectoryEntry::byCreation:
            return &DirectoryEntry::creation;
        case DirectoryEntry::byModification:
            return &DirectoryEntry::modification;
        case DirectoryEntry::byAccess:
            return &DirectoryEntry::access;
        default:
            return nullptr;
    }
}

}  // namespace

int DirectoryEntry::compare(const DirectoryEntry& other, SortType sortType) const {
    int result = 0;
    if (sortType == bySize)
        result = compareValues(size, other.size);
    else if (sortType == directoriesFirst)
        result = compareValues(other.directory, directory);
    else if (DateTime DirectoryEntry::*time = timeSortedBy(sortType))
        result = compareTimes(this->*time, other.*time);
    // sign keeps the result to -1, 0 or 1 whatever magnitude the string comparison returns.
    return result != 0 ? result : sign(CI_STRING(fileName).compare(other.fileName));
}

void DirectoryEntry::setFrom(const struct statx& info) {
    size = info.stx_size;
    modification = DateTime(info.stx_mtime.tv_sec);
    access = DateTime(info.stx_atime.tv_sec);
    creation = (info.stx_mask & STATX_BTIME) ? DateTime(info.stx_btime.tv_sec) : modification;
    directory = S_ISDIR(info.stx_mode);
    readOnly = (info.stx_mode & S_IWUSR) == 0;
    const int slash = fileName.searchCharBackward('/');
    hidden = fileName.elementAt(slash + 1) == '.';
}

void DirectoryEntry::findFile() {
    // O_NONBLOCK keeps opening a FIFO or device from waiting, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const FileDescriptor file(::open(fileSystemPath(fileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        // Saved because the listing below may change errno.
        const int openError = errno;
        DirectoryList found;
        found.dirlist(fileName);
        if (found.getCount() == 1) {
            *this = *found.begin();
            return;
        }
        // Puts back the open's error, which the listing may have overwritten.
        errno = openError;
        throw OpenReadError(fileName, openError);
    }
    struct statx info;
    // AT_EMPTY_PATH with an empty name reads the record of the opened descriptor itself.
    if (::statx(file.get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        throw StatReadError(fileName);
    setFrom(info);
    // The major number is shifted above the low 20 bits that take the minor.
    volumeSerial = (info.stx_dev_major << 20) | info.stx_dev_minor;
    fileIndexLow = static_cast<std::uint32_t>(info.stx_ino);
    fileIndexHigh = static_cast<std::uint32_t>(info.stx_ino >> 32);
    linkCount = info.stx_nlink;
}

}  // namespace vok
