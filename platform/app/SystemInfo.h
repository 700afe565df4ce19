#pragma once
// What the programs learn from the operating system: the user name, the temporary folder,
// the documents folder and the sockets' folder.
#include <string>

#include "vok/privateDirectory.h"
#include "vok/STRING.h"

// The user name of the effective user id, else $USER; empty when neither is known.
vok::STRING GetWindowsUserName();
// $TEMP, else $TMPDIR, else "/tmp".
vok::STRING TempDir();
// The user's documents folder as the desktop names it (XDG_DOCUMENTS_DIR, else ~/Documents),
// absolute; the home folder when the desktop names none or the folder is not there (a fresh
// account has none), so that a file dialog never starts in the program's current folder.
std::string documentsDirectory();
// A folder for the user's sockets: $XDG_RUNTIME_DIR/vok, else TempDir()/vok-<uid>, private.
std::string runtimeDirectory();
