// Comparing a schema read from a database with the reference from the schema file.
#include "vok/formatNumber.h"
#include "platform/schema/DatabaseSchema.h"

namespace vok::vcl {

namespace {

// Collects the difference lines of one table; P is the actual table's physical name.
class Differences {
public:
    // Every line starts with the message, then the physical name, so a lines reads like "Field
    // count differ: USER_TAB.DBF".
    explicit Differences(STRING physicalName) : physical(std::move(physicalName)) {}

    void table(const char* message) { line(message + physical); }
    void member(const char* message, const char* memberName) {
        line(message + physical + "." + recordName(memberName));
    }
    // Reference and actual must be of one type, so callers convert both, as unsigned for types and
    // int for sizes.
    template <class Number>
    void expected(const char* message, const char* memberName, Number reference, Number actual) {
        line(message + physical + "." + recordName(memberName) + " expected " + formatNumber(reference) + " found " +
             formatNumber(actual));
    }
    void line(const STRING& text) {
        lines += text;
        lines += '\n';
    }

    const STRING physical;
    STRING lines;
};

// Flags are 16-bit values; any nonzero value counts as set, so 1 and 0xFFFF compare equal.
bool flag(std::uint16_t value) { return value != 0; }

// The first actual index whose flags and key fields (by name) are those of the reference index.
const Bde::IDXDesc* sameDefinition(const TableSchema& actual, const TableSchema& reference,
                                   const Bde::IDXDesc& wanted) {
    for (const Bde::IDXDesc& index : actual.indexes)
        if (actual.hasDefinitionOf(reference, wanted, index)) return &index;
    return nullptr;
}

}  // namespace

bool TableSchema::hasDefinitionOf(const TableSchema& reference, const Bde::IDXDesc& wanted,
                                  const Bde::IDXDesc& index) const {
    // Equal key counts let the loop below walk both key lists together.
    if (flag(index.bUnique) != flag(wanted.bUnique) || index.iFldsInKey != wanted.iFldsInKey) return false;
    // a reference that ignores case is not answered by an index that does not
    if (flag(wanted.bCaseInsensitive) && !flag(index.bCaseInsensitive)) return false;
    // an index of only some rows answers no other, and a complete one no index of some rows
    if (flag(index.iNotNullFld) != flag(wanted.iNotNullFld) ||
        (wanted.iNotNullFld && CI_STRING(fieldName(index.iNotNullFld)) != reference.fieldName(wanted.iNotNullFld)))
        return false;
    // Key fields are matched by name through each table's own numbering, so an index still matches
    // when the fields sit in another order; at most 16 key fields are compared.
    for (unsigned k = 0; k < wanted.iFldsInKey && k < 16; ++k)
        if (CI_STRING(fieldName(index.aiKeyFld[k])) != reference.fieldName(wanted.aiKeyFld[k])) return false;
    return true;
}

const Bde::IDXDesc* TableSchema::indexAnswering(const TableSchema& reference, const Bde::IDXDesc& wanted) const {
    const STRING wantedName = recordName(wanted.szName);
    // A primary reference index is answered by the table's primary index whatever its name.
    const Bde::IDXDesc* byName = flag(wanted.bPrimary) ? findPrimaryIndex() : findIndex(wantedName);
    // an index named like a field is created as P_name_IDX
    if (!byName && findField(wantedName)) byName = findIndex(getPhysicalName() + "_" + wantedName + "_IDX");
    // Only an unnamed reference index falls back to a match by definition alone.
    if (wantedName.isEmpty() && !byName) byName = sameDefinition(*this, reference, wanted);
    return byName;
}

// The lenient adjustments to a field happen before its checks, so they produce no line. One field
// can produce several lines: type, size, scale and automatic key are each checked.
STRING TableSchema::compare(const TableSchema& reference) {
    Differences out(getPhysicalName());
    if (fields.getCount() != reference.fields.getCount()) out.table("Field count differ: ");
    for (const Bde::FLDDesc& wanted : reference.fields) {
        Bde::FLDDesc* found = findField(recordName(wanted.szName));
        if (!found) {
            out.member("Field missing: ", wanted.szName);
            continue;
        }
        // A reference INT16 found as INT32 becomes INT16 here; its size and scale are still
        // compared.
        if (wanted.iFldType == Bde::fldINT16 && found->iFldType == Bde::fldINT32) found->iFldType = Bde::fldINT16;
        // For FLOAT and BLOB fields of matching type, size and scale are copied from the
        // reference, so they are never reported.
        if (wanted.iFldType == found->iFldType &&
            (wanted.iFldType == Bde::fldFLOAT || wanted.iFldType == Bde::fldBLOB)) {
            found->iUnits1 = wanted.iUnits1;
            found->iUnits2 = wanted.iUnits2;
        }
        if (found->iFldType != wanted.iFldType)
            out.expected("Bad field type: ", wanted.szName, unsigned{wanted.iFldType}, unsigned{found->iFldType});
        if (found->iUnits1 != wanted.iUnits1)
            out.expected("Bad field size: ", wanted.szName, int{wanted.iUnits1}, int{found->iUnits1});
        if (found->iUnits2 != wanted.iUnits2)
            out.expected("Bad field scale: ", wanted.szName, int{wanted.iUnits2}, int{found->iUnits2});
        if (flag(wanted.bAutoKey) && !flag(found->bAutoKey)) out.member("Automatic key missing: ", wanted.szName);
    }

    // The count line is written in addition to the missing-index lines, since both checks run.
    if (indexes.getCount() != reference.indexes.getCount()) out.table("Index count differ: ");
    for (const Bde::IDXDesc& wanted : reference.indexes) {
        const Bde::IDXDesc* byName = indexAnswering(reference, wanted);
        // An index found by name is reported wrong unless it is the first index of this table that
        // has the reference's definition.
        const Bde::IDXDesc* byDefinition = sameDefinition(*this, reference, wanted);
        if (!byName)
            out.member("Index missing: ", wanted.szName);
        else if (byName != byDefinition)
            out.member("Index definition is wrong: ", wanted.szName);
    }

    for (const Bde::VCHKDesc& wanted : reference.validities) {
        // The field is named from the reference's numbering and found in this table by name, so
        // its field number may differ.
        const STRING field = reference.fieldName(wanted.iFldNum);
        const Bde::VCHKDesc* found = findValidity(field);
        // Only the required flag is compared once a check exists.
        if (found && flag(found->bRequired) == flag(wanted.bRequired)) continue;
        out.line((found ? "Validation wrong: " : "Validation missing: ") + out.physical + "." + field);
    }

    if (references.getCount() != reference.references.getCount())
        out.line("Reference count differ: " + out.physical + " expected " +
                 formatNumber(int(reference.references.getCount())) + " found " +
                 formatNumber(int(references.getCount())));
    // Each link reports at most its first difference, checked in the order of the branches below.
    for (const Bde::RINTDesc& wanted : reference.references) {
        // The reference's table name is used as it stands; the actual one loses its directory and
        // extension first.
        const Bde::RINTDesc* found = findReference(recordName(wanted.szRintName));
        if (!found)
            out.member("Reference missing: ", wanted.szRintName);
        else if (found->eType != wanted.eType)
            out.member("Reference has wrong type: ", wanted.szRintName);
        else if (found->iFldCount != wanted.iFldCount)
            out.member("Reference has wrong field count: ", wanted.szRintName);
        else if (CI_STRING(recordName(wanted.szTblName)) != getTableName(recordName(found->szTblName)))
            out.line("Reference has wrong reference table: " + out.physical + "." + recordName(wanted.szRintName) +
                     " expected " + recordName(wanted.szTblName) + " found " + recordName(found->szTblName));
    }
    return out.lines;
}

// Tables this schema has and the reference lacks produce no line; the text follows the reference's
// table order.
STRING DatabaseSchema::compare(const DatabaseSchema& reference) {
    STRING text;
    for (const TableSchema& wanted : reference.tables) {
        // A negative position means the table is absent.
        const int at = findTable(wanted.name);
        if (at < 0)
            text += "Missing table " + wanted.name + "\n";
        else
            text += tables[static_cast<std::uint32_t>(at)].compare(wanted);
    }
    return text;
}

}  // namespace vok::vcl
