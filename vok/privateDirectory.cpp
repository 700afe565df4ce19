#include "vok/privateDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vok {

bool makePrivateDirectory(const std::string& path) {
  if (path.empty()) return false;
  // The folders above are made as private as the folder itself, and only when missing.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & 0077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace vok
