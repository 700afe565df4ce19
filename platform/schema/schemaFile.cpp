/*
 * Resolves schema paths against a base file, formats booleans, writes text to files, and finds the
 * per-user temporary folder for scripts and dumps. privateTemporaryFolder checks that folder on
 * every call, and temporaryFilePath builds on it, so both may raise OpenWriteError.
 */
#include "platform/schema/schemaFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "vok/exceptions.h"
#include "vok/files.h"
#include "vok/privateDirectory.h"

namespace vok {

// Example: base "a/b/s.xml" and relative "../x.xml" give slash 3 and result "a/b". The "../" step
// cuts result to "a", so the answer is "a/x.xml". A base with no '/' yields the rest alone.
STRING makeFullPath(const STRING& base, const STRING& relative) {
    if (base.isEmpty() || relative[0] == '/') return relative;
    STRING rest = relative;
    const int slash = base.searchCharBackward('/');
    STRING result = slash < 0 ? STRING() : base.leftString(slash);
    while (rest.beginsWith("../")) {
        rest.cutLeft(3);
        const int up = result.searchCharBackward('/');
        if (up >= 0) result = result.leftString(up);
    }
    if (rest.isEmpty()) return result;
    // a base in the current folder gives a relative path, never one from the root
    if (slash >= 0 && !result.endsWith("/")) result += '/';
    return result + rest;
}

STRING formatBool(bool value) { return value ? "true" : "false"; }

bool writeToFile(const STRING& text, const STRING& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openFile(path, "wb"), &std::fclose);
    if (!file) return true;
    const auto length = static_cast<std::size_t>(text.length());
    // fflush is checked too, so bytes still buffered count as a failure before the deleter closes
    // the file.
    const bool incomplete = std::fwrite(text.c_str(), 1, length, file.get()) != length;
    return incomplete || std::fflush(file.get()) != 0;
}

}  // namespace vok

namespace vok::vcl {

STRING privateTemporaryFolder() {
    STRING folder = "/tmp";
    for (const char* name : {"TEMP", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value && value[0]) {
            folder = STRING::fromUtf8(value);
            break;
        }
    }
    if (!folder.endsWith("/")) folder += '/';
    // The folder is named by effective user id: an id of 1000 gives "/tmp/OrvellarDB-1000", so
    // each user gets a folder of their own.
    folder += ("OrvellarDB-" + std::to_string(::geteuid())).c_str();
    const std::string path = fileSystemPath(folder);
    // a folder someone else made, or one others may enter, is not written into
    if (!makePrivateDirectory(path) || !isPrivateDirectory(path)) raiseFileError<OpenWriteError>(folder, EACCES);
    return folder;
}

STRING temporaryFilePath(const STRING& fileName) { return privateTemporaryFolder() + "/" + fileName; }

}  // namespace vok::vcl
