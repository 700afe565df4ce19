// One named value of a field set: a CSV field, an XML attribute. Names compare without
// regard to case.
#pragma once

#include "vok/DynamicVar.h"
#include "vok/STRING.h"

namespace vok {

struct Named_Field {
    Named_Field() noexcept = default;
    explicit Named_Field(const STRING& name) noexcept;
    // A copy gets a fresh name string holding the name's text with its character-set mark,
    // and the value copied by type.
    Named_Field(const Named_Field& other) noexcept;
    Named_Field& operator=(const Named_Field& other) noexcept;
    Named_Field(Named_Field&&) noexcept = default;
    Named_Field& operator=(Named_Field&&) noexcept = default;

    CI_STRING name;
    DynamicVar value;
};

}  // namespace vok
