#pragma once
// Paths and files around the schema file: where it lies, and writing a schema back as text.
#include <cerrno>

#include "vok/STRING.h"

namespace vok {

// A path relative to the folder of the file base: "../" steps go up one folder each; an
// absolute relative path, or an empty base, gives the relative path unchanged.
STRING makeFullPath(const STRING& base, const STRING& relative);
// "true" or "false".
STRING formatBool(bool value);
// Writes the text's bytes unchanged to the file (created or truncated). True when the file
// could not be opened or not every byte was written.
bool writeToFile(const STRING& text, const STRING& path);

}  // namespace vok

namespace vok::vcl {

class DatabaseSchema;

// The administration program's own folder for its SQL scripts and schema dumps, which no one
// else may enter: OrvellarDB-<user id> in the temporary folder ($TEMP, else $TMPDIR, else
// /tmp), made with mode 0700 when missing. Raises OpenWriteError naming the folder when it
// cannot be made, or when what stands there is no private folder of the user's own (another
// user's folder, a link, a folder others may enter).
STRING privateTemporaryFolder();
// A file of that name in that folder; raises as privateTemporaryFolder does.
STRING temporaryFilePath(const STRING& fileName);
// Raises the library's file error E for the path with that one reason: errno is cleared
// first, so that the error gives no other.
template <class E>
[[noreturn]] void raiseFileError(const STRING& path, int reason) {
    errno = 0;
    throw E(path, reason);
}
// The schema file's text: the XML declaration line, then the DATABASE element in XML.
STRING schemaFileText(const DatabaseSchema& schema);
// The schema found in a database, for diagnosis: alias + ".xml" in the program's temporary
// folder. A file that cannot be written is left out silently.
void writeActualSchema(const DatabaseSchema& schema, const STRING& alias);

}  // namespace vok::vcl
