/*
 * Maps STRING paths to the UTF-8 bytes the file system takes and file-system names back to
 * STRINGs, and wraps the C and POSIX file calls so that every path passes through fileSystemPath
 * first; existsWide reaches it through exists.
 */
#include "vok/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vok/charset.h"
#include "vok/uSTRING.h"

namespace vok {

std::string fileSystemPath(const STRING& path) {
    // OEM text goes through Windows-1252; every other mark but UTF-8 is taken as 1252.
    const STRING ansi = path.getCharset() == CHARSET_OEM ? path.convertCharset(CHARSET_ANSI) : path;
    const STRING utf8 = encodeUTF8(ansi);
    return std::string(utf8.c_str(), static_cast<std::size_t>(utf8.length()));
}

STRING nameFromFileSystem(std::string_view name) {
    std::string ansi;
    ansi.reserve(name.size());
    bool representable = true;
    forEachUTF8Character(name.data(), name.data() + name.size(), [&](uint32_t code) {
        const unsigned char byte = unicodeToAnsi(code);
        // A 0 from unicodeToAnsi counts as "no Windows-1252 byte" unless the character itself was
        // NUL, so a single such character sends the whole name down the UTF-8 path.
        representable = representable && (byte != 0 || code == 0);
        ansi += static_cast<char>(byte);
    });
    // Keeping the raw bytes means fileSystemPath later hands the file system exactly the name it
    // gave.
    if (!representable) return STRING::fromUtf8(name);
    STRING result(ansi.c_str());
    result.setCharset(CHARSET_ANSI);
    return result;
}

std::FILE* openFile(const STRING& path, const char* mode) { return std::fopen(fileSystemPath(path).c_str(), mode); }

int removeFile(const STRING& path) { return std::remove(fileSystemPath(path).c_str()); }

int renameFile(const STRING& from, const STRING& to) {
    return std::rename(fileSystemPath(from).c_str(), fileSystemPath(to).c_str());
}

int exists(const STRING& path) {
    struct stat info;
    // Any stat failure, not only a missing path, reads as EXISTS_NOTHING; stat follows symbolic
    // links.
    if (::stat(fileSystemPath(path).c_str(), &info) != 0) return EXISTS_NOTHING;
    return S_ISDIR(info.st_mode) ? EXISTS_DIRECTORY : EXISTS_FILE;
}

int existsWide(const uSTRING& path) { return exists(path.toUTF8()); }

int checkAccess(const STRING& path, int mode) {
    const int kind = exists(path);
    if (kind == EXISTS_NOTHING) {
        // Set by hand, so a stat failure such as EACCES also reaches the caller as ENOENT.
        errno = ENOENT;
        return -1;
    }
    if (kind == EXISTS_DIRECTORY || mode == 0) return 0;
    // Only bit 2 picks the mode: 6 (read and write) tests writing alone, 4 tests reading. Without
    // O_CREAT or O_TRUNC the test leaves the file as it is, and O_NONBLOCK keeps a FIFO from
    // blocking the open.
    const int fd =
        ::open(fileSystemPath(path).c_str(), ((mode & 2) ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    ::close(fd);
    return 0;
}

int setFileTimes(const STRING& path, const FileTimes* times) {
    struct timespec both[2];
    if (times) {
        both[0] = {times->access, 0};
        both[1] = {times->modification, 0};
    } else {
        // UTIME_NOW in tv_nsec makes utimensat take the current time and ignore tv_sec.
        both[0] = {0, UTIME_NOW};
        both[1] = {0, UTIME_NOW};
    }
    // Flags 0 follow a symbolic link to its target.
    return ::utimensat(AT_FDCWD, fileSystemPath(path).c_str(), both, 0);
}

}  // namespace vok
