#pragma once
// Column sizes count characters, as PostgreSQL counts them in UTF-8 text: a character is one
// code point, however many bytes it takes.
#include <cstddef>
#include <string>
#include <string_view>

// The first `size` characters of UTF-8 text, the whole text when it has no more; never cut
// inside a character.
std::string firstCharacters(std::string_view utf8, std::size_t size);
