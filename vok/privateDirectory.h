// The one routine that makes a folder of the user's own data (the planner's data folder, the
// folder of an embedded database, the database engine's private folder, the sockets' folder):
// a folder made here only the user may enter.
#pragma once

#include <string>

namespace vok {

// Creates the folder, and each missing folder above it, with mode 0700. A folder that exists
// keeps its mode, whoever made it: only folders made here are made private. False when the
// path is no folder of the user's own.
bool makePrivateDirectory(const std::string& path);

// True when the path is a folder of the user's own that no one else may enter or change.
bool isPrivateDirectory(const std::string& path);

}  // namespace vok
