/*
 * Maps a declared column type to a field type by searching the upper-cased declaration for key
 * words, and maps a field type to the engine's type code.
 */
#include "platform/db/TypeNames.h"

#include <cctype>
#include <string>

#include "platform/db/Bde.h"

DeclaredType fieldTypeOf(std::string_view declared) {
    std::string upper;
    for (char c : declared) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto has = [&](const char* word) { return upper.find(word) != std::string::npos; };
    // An empty declaration gives ftUnknown with size 0.
    if (upper.empty()) return {};
    // The order of the tests settles overlaps: "SMALLINT" is tested before "INT", and "TIMESTAMP"
    // and "DATETIME" before "DATE".
    if (has("CHAR")) {
        std::size_t open = upper.find('(');
        if (open == std::string::npos) return {ftMemo, 0};
        // atoi stops at the first non-digit, so "VARCHAR(40)" gives a string of 40; a CHAR type
        // with no parenthesis, such as "CHARACTER VARYING", is a memo.
        return {ftString, std::atoi(upper.c_str() + open + 1)};
    }
    if (has("TEXT") || has("CLOB") || has("BLOB")) return {ftMemo, 0};
    if (has("SMALLINT")) return {ftSmallint, 0};
    if (has("INT")) return {ftInteger, 0};
    if (has("BOOL")) return {ftBoolean, 0};
    if (has("TIMESTAMP") || has("DATETIME")) return {ftDateTime, 0};
    if (has("DATE")) return {ftDate, 0};
    if (has("FLOAT") || has("REAL") || has("DOUB") || has("NUMERIC") || has("DECIMAL")) return {ftFloat, 0};
    // Any declaration no test recognised becomes a memo.
    return {ftMemo, 0};
}

unsigned short engineTypeCode(TFieldType type) {
    switch (type) {
        case ftString:
            return Bde::fldZSTRING;
        case ftSmallint:
            return Bde::fldINT16;
        case ftInteger:
            return Bde::fldINT32;
        case ftBoolean:
            return Bde::fldBOOL;
        case ftFloat:
            return Bde::fldFLOAT;
        case ftDate:
            return Bde::fldDATE;
        case ftDateTime:
            return Bde::fldTIMESTAMP;
        case ftMemo:
        case ftUnknown:
            break;
    }
    // Memo, unknown and any type the switch does not return for get the BLOB code.
    return Bde::fldBLOB;
}
