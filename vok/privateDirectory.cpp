#include "vok/privateDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vok {

namespace {

bool isOwnDirectory(const std::string& path, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

bool makePrivateDirectory(const std::string& path) {
    if (path.empty()) return false;
    // The folders above are made as private as the folder itself, and only when missing.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return isOwnDirectory(path, st);
}

bool isPrivateDirectory(const std::string& path) {
    struct stat st {};
    return isOwnDirectory(path, st) && (st.st_mode & 0077) == 0;
}

}  // namespace vok
