// Helpers for comparing HTTP answers byte for byte: the two lines that change from build to
// build and from second to second are checked for their form and then masked.
#pragma once

#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace vok::net::test {

// The answer with "Server: …" and "Date: …" replaced by "Server: *" and "Date: *", after
// checking that both lines have their form.
inline std::string masked(const std::string& answer) {
    static const std::regex server(
        "Server: VOKLIB Web Server Toolkit \\([A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}-[0-9]{2}:[0-9]{2}:[0-9]{2}\\)\r\n");
    static const std::regex date("Date: [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}\r\n");
    std::string result = answer;
    if (answer.find("Server: ") != std::string::npos) {
        EXPECT_TRUE(std::regex_search(answer, server)) << answer;
        EXPECT_TRUE(std::regex_search(answer, date)) << answer;
        result = std::regex_replace(result, server, "Server: *\r\n");
        result = std::regex_replace(result, date, "Date: *\r\n");
    }
    return result;
}

// The page of an answer whose message is "Not Found".
inline const std::string notFoundPage =
    "<HTML><HEAD><TITLE>Not Found</TITLE></HEAD>\n"
    "<BODY><SPAN  style=\"font-size:300%;\">Not Found</SPAN></BODY></HTML>";

// The lines every answer begins with after its status line.
inline std::string commonLines() { return "Connection: close\r\nServer: *\r\nDate: *\r\n"; }

// A masked answer that the framework writes with the default content type.
inline std::string answer(int code, const char* text, const std::string& body = "") {
    return "HTTP/1.1 " + std::to_string(code) + " " + text + "\r\n" + commonLines() +
           "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace vok::net::test
