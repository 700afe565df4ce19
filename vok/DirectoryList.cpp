/*
 * A directory is listed by splitting the pattern into a folder and a name pattern, reading every
 * entry, keeping those whose names match and whose record can be read, and inserting them into the
 * sorted tree. Entries are collected first and the tree is replaced only after the whole read
 * succeeds.
 */
#include "vok/DirectoryList.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "vok/FileNamePattern.h"
#include "vok/exceptions.h"
#include "vok/files.h"

namespace vok {
namespace {

using Directory = std::unique_ptr<DIR, int (*)(DIR*)>;

// Reads one entry's record, following a symbolic link unless it dangles; false when the
// entry is gone.
bool readEntry(DIR* directory, const char* name, struct statx& info) {
    constexpr unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    // A dangling link fails the first call, which follows links, and is then read as the link
    // itself.
    return ::statx(::dirfd(directory), name, 0, mask, &info) == 0 ||
           ::statx(::dirfd(directory), name, AT_SYMLINK_NOFOLLOW, mask, &info) == 0;
}

}  // namespace

void DirectoryList::dirlist(const STRING& pattern) {
    const std::string path = fileSystemPath(pattern);
    const std::size_t slash = path.rfind('/');
    // No slash lists the current directory and a leading slash alone lists the root: "*.txt" reads
    // ".", "/x*" reads "/".
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    const FileNamePattern names(slash == std::string::npos ? path : path.substr(slash + 1));

    const Directory directory(::opendir(folder.c_str()), ::closedir);
    if (!directory) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            clear();
            return;
        }
        throw OpenReadError(pattern, error);
    }
    std::vector<DirectoryEntry> found;
    for (;;) {
        // readdir returns null both at the end and on failure; only errno set to 0 beforehand
        // tells them apart.
        errno = 0;
        const dirent* item = ::readdir(directory.get());
        if (!item) break;
        struct statx info;
        if (!names.matches(item->d_name) || !readEntry(directory.get(), item->d_name, info)) continue;
        DirectoryEntry& entry = found.emplace_back(nameFromFileSystem(item->d_name));
        entry.setFrom(info);
    }
    if (errno != 0) {
        const int error = errno;
        throw OpenReadError(pattern, error);
    }
    clear();
    for (DirectoryEntry& entry : found) insert(std::move(entry));
}

}  // namespace vok
