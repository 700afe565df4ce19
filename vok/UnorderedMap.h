// Named values in creation order, looked up linearly by name without regard to case (records
// have few fields). vok::FieldSet is the instance over vok::Named_Field.
#pragma once

#include <cstdint>
#include <utility>

#include "vok/Array.h"
#include "vok/DynamicVar.h"
#include "vok/Named_Field.h"

namespace vok {

// T has a `name` (CI_STRING, constructible from the key) and a `value` (DynamicVar).
template <class T, class Alloc = Allocator<T>>
class UnorderedMap : public Array<T, Alloc> {
public:
    using Array<T, Alloc>::Array;

    // Index of the first field whose name equals key ignoring case; -1 when absent.
    // Names and key compare as characters, whatever set each is marked with.
    int findField(const STRING& key) const {
        for (std::uint32_t i = 0; i < this->count; ++i)
            if (this->elements[i].name.compare(key) == 0) return static_cast<int>(i);
        return -1;
    }

    // The field of that name; a new field with an empty value is appended when absent.
    T& getOrCreateField(const STRING& key) {
        const int at = findField(key);
        if (at >= 0) return this->elements[at];
        return this->push(T(key));
    }

    // Finds or creates the field and gives it a copy of value (the copy is taken before the
    // old value is cleared, so value may be the field's own).
    T& setField(const STRING& name, const DynamicVar& value) {
        DynamicVar copy(value);
        T& field = getOrCreateField(name);
        field.value.clear();
        field.value = std::move(copy);
        return field;
    }
};

class FieldSet : public UnorderedMap<Named_Field> {
public:
    using UnorderedMap<Named_Field>::UnorderedMap;
};

}  // namespace vok
