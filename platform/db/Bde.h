#pragma once
// The engine's descriptor records of a table's fields, indexes, validity checks and
// referential-integrity links, as the schema kit reads them.
#include <cstdint>

namespace Bde {

// Logical field type codes.
enum : std::uint16_t {
    fldZSTRING = 1,
    fldDATE = 2,
    fldBLOB = 3,
    fldBOOL = 4,
    fldINT16 = 5,
    fldINT32 = 6,
    fldFLOAT = 7,
    fldTIMESTAMP = 11,
};

struct FLDDesc {
    std::uint16_t iFldNum = 0;
    char szName[32] = {};
    std::uint16_t iFldType = 0;
    std::uint16_t iSubType = 0;
    std::int16_t iUnits1 = 0;
    std::int16_t iUnits2 = 0;
    // An insert without a value for this integer key takes the highest value + 1 (SQLite's
    // rowid key; a default on PostgreSQL). Beyond the engine's record.
    std::uint16_t bAutoKey = 0;
};

struct IDXDesc {
    char szName[261] = {};
    std::uint16_t bPrimary = 0;
    std::uint16_t bUnique = 0;
    std::uint16_t bDescending = 0;
    std::uint16_t bMaintained = 0;
    std::uint16_t iFldsInKey = 0;
    std::uint16_t aiKeyFld[16] = {};
    // Text keys compare without regard to case. Beyond the engine's record.
    std::uint16_t bCaseInsensitive = 0;
    // The number of the field whose value a row needs for the index to hold it; 0 = every row.
    // Beyond the engine's record.
    std::uint16_t iNotNullFld = 0;
};

struct VCHKDesc {
    std::uint16_t iFldNum = 0;
    std::uint16_t bRequired = 0;
};

enum RINTType : std::int32_t { rintMASTER = 0, rintDEPENDENT = 1 };

struct RINTDesc {
    char szRintName[32] = {};
    RINTType eType = rintMASTER;
    char szTblName[261] = {};
    std::uint16_t iFldCount = 0;
    std::uint16_t aiThisTabFld[16] = {};
    std::uint16_t aiOthTabFld[16] = {};
};

// One entry of a database's table list.
struct TBLBaseDesc {
    char szName[261] = {};
    char szTblType[32] = {};
};

// An alias's description; never holds a password.
struct DBDesc {
    char szName[32] = {};
    char szText[32] = {};
    char szPhyName[261] = {};
    char szDbType[32] = {};
};

}  // namespace Bde
