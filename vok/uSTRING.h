#pragma once
// vok::uSTRING: a wide string of 16-bit characters (UTF-16), the form in which
// names outside Windows-1252 travel. After every assignment the array holds the
// characters followed by a terminating 0, and the count includes that 0.

#include <cstdint>

#include "vok/Array.h"
#include "vok/STRING.h"

namespace vok {

class uSTRING : public Array<uint16_t, Allocator<uint16_t>> {
public:
    uSTRING() noexcept = default;

    // A NUL-terminated 16-bit text; null counts as empty.
    void assignWide(const uint16_t* text);
    // UTF-8 text decoded; any other mark byte by byte as Windows-1252 (OEM too).
    void assignSTRING(const STRING& text);
    // The bytes decoded as UTF-8. Characters beyond 16 bits become surrogate
    // pairs; invalid sequences become '?'.
    void assignUTF8(const STRING& text);

    // UTF-8 form, mark 4. Surrogate pairs are joined into one character.
    STRING toUTF8() const;
    // Windows-1252 (mark 3) when every character has a byte there, else toUTF8().
    STRING toSTRING() const;

    const uint16_t* c_str() const noexcept;
    int length() const noexcept { return count == 0 ? 0 : static_cast<int>(count - 1); }

    // The shared empty wide string.
    static const uSTRING& empty() noexcept;

private:
    // Makes room for n characters and the terminating 0; returns where they go.
    uint16_t* prepare(uint32_t n);
};

}  // namespace vok
