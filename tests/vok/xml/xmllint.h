// Runs xmllint over a document written to a temporary file: the outside check that our XML
// is well-formed and that our validator agrees with a real schema validator.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/vok/TemporaryDirectory.h"
#include "vok/STRING.h"

struct XmllintResult {
    int status;
    std::string output;
};

// The exact bytes are written to a file in a private folder and checked there.
inline XmllintResult runXmllintOnBytes(const std::string& options, const std::string& bytes) {
    const TemporaryDirectory folder;
    const std::string path = folder.path("document.xml");
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string command = "xmllint " + options + " '" + path + "' 2>&1";
    XmllintResult result{-1, {}};
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 256> chunk{};
        while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) result.output += chunk.data();
        const int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

// document is written as UTF-8 (the library converts other marks), so no declaration is needed.
inline XmllintResult runXmllint(const std::string& options, const vok::STRING& document) {
    return runXmllintOnBytes(options, document.toStdString());
}

// Passes when xmllint reads the text as well-formed XML; its complaint otherwise.
inline ::testing::AssertionResult isWellFormed(const vok::STRING& document) {
    const XmllintResult result = runXmllint("--noout", document);
    if (result.status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xmllint: " << result.output << "document: " << document.toStdString();
}
