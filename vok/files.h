// File-system access by STRING paths. A path marked UTF-8 goes to the file system as it
// is; any other path is converted to UTF-8 first, so a Windows-1252 "ä" and a UTF-8 "ä"
// name the same file. None of these functions throws; they report through their results
// and errno.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "vok/STRING.h"

namespace vok {

class uSTRING;

// The bytes handed to the file system for a path.
std::string fileSystemPath(const STRING& path);
// A name read from the file system: Windows-1252 (mark 3) when it is valid UTF-8 and every
// character has a Windows-1252 byte, else its bytes unchanged, marked UTF-8, so that it
// still names the same file.
STRING nameFromFileSystem(std::string_view name);

// fopen with the C library's mode text ("r", "wb", ...); null on failure.
std::FILE* openFile(const STRING& path, const char* mode);
// 0 or -1, as remove and rename.
int removeFile(const STRING& path);
int renameFile(const STRING& from, const STRING& to);

inline constexpr int EXISTS_NOTHING = 0;
inline constexpr int EXISTS_FILE = 1;
inline constexpr int EXISTS_DIRECTORY = 2;
// What the path names (symbolic links followed).
int exists(const STRING& path);
int existsWide(const uSTRING& path);

// The C access test on the library's terms: a missing path gives -1 with errno ENOENT; a
// directory, or mode 0, gives 0; for a file, a mode with the write bit (2) gives 0 when it
// can be opened for writing without creating or truncating it, any other mode 0 when it can
// be opened for reading; else -1.
int checkAccess(const STRING& path, int mode);

struct FileTimes {
    std::time_t access;
    std::time_t modification;
};
// Sets an existing file's access and modification times; null sets both to now.
// 0, or -1 with errno set.
int setFileTimes(const STRING& path, const FileTimes* times);

}  // namespace vok
