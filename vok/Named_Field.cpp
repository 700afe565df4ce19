#include "vok/Named_Field.h"

namespace vok {

namespace {

// A string of its own (not sharing the other's buffer) with the same text and mark.
CI_STRING freshCopy(const STRING& other) noexcept {
    CI_STRING copy(other.c_str());
    if (other.getCharset() == CHARSET_UTF8 || other.getCharset() == CHARSET_OEM) copy.setCharset(other.getCharset());
    return copy;
}

}  // namespace

Named_Field::Named_Field(const STRING& name) noexcept : name(freshCopy(name)) {}

Named_Field::Named_Field(const Named_Field& other) noexcept : name(freshCopy(other.name)), value(other.value) {}

Named_Field& Named_Field::operator=(const Named_Field& other) noexcept {
    if (this != &other) {
        name = freshCopy(other.name);
        value = other.value;
    }
    return *this;
}

}  // namespace vok
