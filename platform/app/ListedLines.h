#pragma once
// What a message box that lists lines (refused rows, duplicates) shows of them: a box with
// thousands of lines would reach far below the screen, its buttons out of reach.
#include <cstddef>
#include <string>

// The most lines a box lists, and the most characters it shows of one.
constexpr std::size_t listedLinesMost = 20;
constexpr std::size_t listedLineWidth = 80;

// The line that counts the lines left unlisted: "… und N weitere".
std::string furtherLines(std::size_t count);

// The lines of `text` (UTF-8; a line end after the last line ends it) as a box lists them: the
// first 20, each cut to 80 characters with "…", then for the rest "… und N weitere".
std::string listedLines(const std::string& text);
