#include "mobil/ActivityFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "mobil/ActivityRecord.h"
#include "vok/WinHandle.h"

namespace {

// Writes all of text; false with errno set when a write failed before.
bool writeAll(int file, const std::string& text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(file, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Whether the last byte of the file (of that size) ends a line; a file that cannot be read is
// taken to end with one.
bool endsWithLineEnd(const std::string& path, off_t size) {
    const vok::windows::WinHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char last = '\n';
    if (file.get() >= 0 && ::pread(file.get(), &last, 1, size - 1) != 1) last = '\n';
    return last == '\n';
}

}  // namespace

Appended appendActivityRecord(const std::string& path, const std::string& record, const std::string& runningStart) {
    // Write only: a pipe opened so waits for its reader.
    const vok::windows::WinHandle file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (file.get() < 0) return {Appended::Outcome::notOpened, errno};
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return {Appended::Outcome::notOpened, errno};
    // What the file needs before the record is decided on the open file, so that no other
    // writer can slip in between the test and the write.
    std::string text;
    if (status.st_size == 0)
        text = activityFileHeader() + runningStart;
    else if (S_ISREG(status.st_mode) && !endsWithLineEnd(path, status.st_size))
        text = "\r\n";
    text += record;
    if (writeAll(file.get(), text)) return {};
    const int error = errno;
    // A part of the record would glue the next one to it: the file goes back to what it held.
    while (::ftruncate(file.get(), status.st_size) != 0 && errno == EINTR) {
    }
    return {Appended::Outcome::notWritten, error};
}

std::string whyNotWritten(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:  // the size the system allows this program is reached
            return "kein Platz auf dem Datentr\xc3\xa4ger";
        default:
            return "Schreibfehler (Fehlernummer " + std::to_string(error) + ")";
    }
}
