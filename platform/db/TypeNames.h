#pragma once
// Field types from the type names tables are declared with (both backends' spellings).
#include <string_view>

#include "platform/db/TFieldType.h"

struct DeclaredType {
    TFieldType type = ftUnknown;
    int size = 0;  // characters of a string column
};

DeclaredType fieldTypeOf(std::string_view declared);
// The engine's logical type code (Bde::fldZSTRING ...) of a field type.
unsigned short engineTypeCode(TFieldType type);
