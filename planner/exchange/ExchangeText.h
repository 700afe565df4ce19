#pragma once
// The texts of files other programs wrote, turned into UTF-8 for the database.
#include <string>
#include <string_view>

// A whole text file in whichever encoding it came: UTF-16 with its byte-order mark (either byte
// order), UTF-8 with or without its mark, else Windows-1252. The mark is dropped; what cannot
// be decoded becomes U+FFFD.
std::string utf8OfTextFile(std::string_view bytes);

// Windows-1252 text as UTF-8.
std::string utf8OfWindows1252(std::string_view bytes);

// Text in one of the code pages dBASE files declare as UTF-8: 437 (DOS, US), 850 (DOS, Western
// Europe) or 1252 (Windows).
std::string utf8OfCodePage(std::string_view bytes, int codePage);
