#include "mobil/ActivityFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "mobil/ActivityRecord.h"
#include "vok/WinHandle.h"

bool appendActivityRecord(const std::string& path, const std::string& record, bool withHeader) {
    const vok::windows::WinHandle file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (file.get() < 0) return false;
    std::string text;
    struct stat status {};
    // Whether the header is due is decided on the open file, so that no other writer can slip
    // in between the test and the write.
    if (withHeader && ::fstat(file.get(), &status) == 0 && status.st_size == 0) text = activityFileHeader();
    text += record;
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(file.get(), next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}
