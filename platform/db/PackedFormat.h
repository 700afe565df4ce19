#pragma once
// The bytes of one packed value (PackedValues.h): a tag byte that tells its kind and size, then
// its bytes in the machine's order. Only the packing and the reading of records use this.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace packed::format {

// An integer in as few bytes as hold it, a short text with a one-byte length, a date-time whose
// parts fit in 7 bytes.
enum Tag : unsigned char { tagNull, tagInt8, tagInt16, tagInt32, tagInt64, tagReal, tagShortText, tagText,
                           tagShortTime, tagTime };
inline constexpr unsigned char kNull = tagNull;

// A date-time in the short form: the year in 16 bits, then 36 bits, from the top month (4), day
// (5), hour (5), minute and second (6 each) and millisecond (10), as their low 32 bits and their
// high byte. In the long form each of the seven parts is an int.
inline constexpr std::size_t shortTimeSize = 2 + 5, timeSize = 7 * 4;
// The bytes after the tag of a value of fixed size, by tag.
inline constexpr std::size_t fixedSize[] = {0, 1, 2, 4, 8, 8, 0, 0, shortTimeSize, timeSize};

template <class T>
void put(unsigned char*& p, T value) {
    std::memcpy(p, &value, sizeof value);
    p += sizeof value;
}

template <class T>
T get(const unsigned char*& p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

// Moves past one value.
inline void skip(const unsigned char*& p) {
    const unsigned char tag = *p++;
    if (tag == tagShortText)
        p += 1 + *p;
    else if (tag == tagText)
        p += get<std::uint32_t>(p);
    else if (tag < std::size(fixedSize))
        p += fixedSize[tag];
}

}  // namespace packed::format
