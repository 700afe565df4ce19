// The one routine that makes a folder of the user's own data (the planner's data folder, the
// folder of an embedded database, the database engine's private folder, the sockets' folder):
// only the user may enter it.
#pragma once

#include <string>

namespace vok {

// Creates the folder, and each missing folder above it, with mode 0700; an existing folder must
// belong to the user and is closed to everyone else. False when that cannot be had.
bool makePrivateDirectory(const std::string& path);

}  // namespace vok
