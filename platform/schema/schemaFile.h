#pragma once
// Paths and files around the schema file: where it lies, and writing a schema back as text.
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

// A file of that name in the temporary folder ($TEMP, else $TMPDIR, else /tmp).
STRING temporaryFilePath(const STRING& fileName);
// The schema file's text: the XML declaration line, then the DATABASE element in XML.
STRING schemaFileText(const DatabaseSchema& schema);
// The schema found in a database, for diagnosis: alias + ".xml" in the temporary folder.
// A file that cannot be written is left out silently.
void writeActualSchema(const DatabaseSchema& schema, const STRING& alias);

}  // namespace vok::vcl
