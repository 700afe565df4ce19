/*
 * A tagged union holds the value: type says which member is alive, and only the string member
 * needs constructing and destroying by hand. Each setter and assignment runs clear first, which
 * destroys a live string, so a new string is placement-constructed into storage that holds none.
 */
#include "vok/DynamicVar.h"

#include <new>
#include <utility>

#include "vok/exceptions.h"

namespace vok {

DynamicVar::DynamicVar(const DynamicVar& other) noexcept { copyFrom(other); }

// The members start empty, so move assignment's clear has nothing to destroy.
DynamicVar::DynamicVar(DynamicVar&& other) noexcept { *this = std::move(other); }

DynamicVar& DynamicVar::operator=(const DynamicVar& other) noexcept {
    // Without this check clear would destroy the string before copyFrom reads it.
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

DynamicVar& DynamicVar::operator=(DynamicVar&& other) noexcept {
    if (this == &other) return *this;
    clear();
    if (other.type == TYPE_STRING) {
        new (&value.string) STRING(std::move(other.value.string));
        type = TYPE_STRING;
        // Leaves the source empty so its moved-from string is destroyed there and not read as a
        // string again.
        other.clear();
    } else {
        copyFrom(other);
    }
    return *this;
}

void DynamicVar::clear() noexcept {
    // A union member's destructor never runs by itself, so a live string is destroyed here.
    if (type == TYPE_STRING) value.string.~STRING();
    value.integer = 0;
    type = TYPE_EMPTY;
}

// The string is shared; the three-byte values are copied byte by byte, the others whole.
void DynamicVar::copyFrom(const DynamicVar& other) noexcept {
    switch (other.type) {
        case TYPE_STRING:
            setString(other.value.string);
            break;
        case TYPE_BYTES3_A:
        case TYPE_BYTES3_B:
            value.bytes = other.value.bytes;
            type = other.type;
            break;
        default:
            value.integer = other.value.integer;
            type = other.type;
            break;
    }
}

void DynamicVar::setString(const STRING& text) noexcept {
    STRING shared(text);  // text may be this value's own string
    clear();
    new (&value.string) STRING(std::move(shared));
    type = TYPE_STRING;
}

void DynamicVar::setString(STRING&& text) noexcept {
    STRING taken(std::move(text));  // text may be this value's own string
    clear();
    new (&value.string) STRING(std::move(taken));
    type = TYPE_STRING;
}

void DynamicVar::setInteger(std::int64_t number) noexcept {
    clear();
    value.integer = number;
    type = TYPE_INTEGER;
}

void DynamicVar::setDouble(double number) noexcept {
    clear();
    value.real = number;
    type = TYPE_DOUBLE;
}

void DynamicVar::setBytes3(Type bytesType, const Bytes3& bytes) {
    // Checked before clear, so a refused type keeps the old value.
    if (bytesType != TYPE_BYTES3_A && bytesType != TYPE_BYTES3_B) throw InvalidConversionError();
    clear();
    value.bytes = bytes;
    type = bytesType;
}

void DynamicVar::requireType(Type wanted) const {
    if (type != wanted) throw InvalidConversionError();
}

const STRING& DynamicVar::getString() const {
    requireType(TYPE_STRING);
    return value.string;
}

std::int64_t DynamicVar::getInteger() const {
    requireType(TYPE_INTEGER);
    return value.integer;
}

double DynamicVar::getDouble() const {
    requireType(TYPE_DOUBLE);
    return value.real;
}

DynamicVar::Bytes3 DynamicVar::getBytes3() const {
    // Either three-byte type is read the same way; any other raises InvalidConversionError.
    if (type != TYPE_BYTES3_B) requireType(TYPE_BYTES3_A);
    return value.bytes;
}

}  // namespace vok
