#include "vok/Named_Field.h"

namespace vok {

Named_Field::Named_Field(const Named_Field& other) noexcept
    : name(other.name.c_str()), value(other.value)
{
}

Named_Field& Named_Field::operator=(const Named_Field& other) noexcept
{
    if (this != &other) {
        name = CI_STRING(other.name.c_str());
        value = other.value;
    }
    return *this;
}

} // namespace vok
