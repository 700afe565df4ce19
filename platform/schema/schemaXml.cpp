// Writing the schema file: DATABASE with TABLE elements holding FIELD, INDEX, VALIDITY and
// REFERENCES.
#include "vok/exceptions.h"
#include "vok/formatNumber.h"
#include "platform/schema/DatabaseSchema.h"
#include "platform/schema/schemaFile.h"
#include "vok/xml/Any.h"
#include "vok/xml/XmlHeader.h"

namespace vok::vcl {

namespace {

// Builds one element and owns it until add() moves it into a parent. After that the child Writer
// holds null and must not be used again. set and number return the Writer, so calls can be
// chained.
class Writer {
public:
    explicit Writer(const char* tag) : element(std::make_unique<xml::Any>(tag)) {}
    Writer& set(const char* attribute, const STRING& value) {
        element->setAttribute(attribute, value);
        return *this;
    }
    template <class Number>
    Writer& number(const char* attribute, Number value) {
        return set(attribute, formatNumber(value));
    }
    Writer& add(Writer& child) {
        element->addObject(child.element.release(), true);
        return *this;
    }
    std::unique_ptr<xml::Any> element;
};

}  // namespace

// Writes fields, indexes, validities and references in that order. The attribute texts match the
// values readTable compares against when it reads the file back.
std::unique_ptr<xml::Any> TableSchema::toXml() const {
    Writer table("TABLE");
    table.set("name", name);
    for (const Bde::FLDDesc& f : fields) {
        Writer field("FIELD");
        field.number("fldNum", unsigned{f.iFldNum}).set("name", recordName(f.szName));
        field.number("type", unsigned{f.iFldType}).number("subType", unsigned{f.iSubType});
        field.number("unit1", int{f.iUnits1}).number("unit2", int{f.iUnits2});
        // Written only when set; readTable takes a missing autoKey as false.
        if (f.bAutoKey) field.set("autoKey", formatBool(true));
        table.add(field);
    }
    for (const Bde::IDXDesc& x : indexes) {
        Writer index("INDEX");
        index.set("name", recordName(x.szName)).set("primary", x.bPrimary ? "PRIMARY" : "SECONDARY");
        index.set("unique", x.bUnique ? "UNIQUE" : "NON-UNIQUE").set("descending", x.bDescending ? "DESC" : "ASC");
        index.set("maintained", formatBool(x.bMaintained != 0));
        if (x.bCaseInsensitive) index.set("caseInsensitive", formatBool(true));
        // Zero means no such field, so the attribute is omitted; readTable reads it only when
        // present.
        if (x.iNotNullFld) index.number("notNullFldNum", unsigned{x.iNotNullFld});
        // At most 16 key fields are written, the same cap readTable applies through keyCount.
        for (std::uint16_t k = 0; k < x.iFldsInKey && k < 16; ++k) {
            Writer key("FIELD");
            index.add(key.number("fldNum", unsigned{x.aiKeyFld[k]}));
        }
        table.add(index);
    }
    for (const Bde::VCHKDesc& v : validities) {
        Writer validity("VALIDITY");
        table.add(validity.number("fldNum", unsigned{v.iFldNum}).set("required", formatBool(v.bRequired != 0)));
    }
    for (const Bde::RINTDesc& r : references) {
        Writer link("REFERENCES");
        // Any nonzero eType is written as DEPENDENT; readTable turns every value but MASTER into
        // DEPENDENT.
        link.set("name", recordName(r.szRintName)).set("type", r.eType != 0 ? "DEPENDENT" : "MASTER");
        link.set("refTable", getTableName(recordName(r.szTblName)));
        for (std::uint16_t k = 0; k < r.iFldCount && k < 16; ++k) {
            Writer pair("FIELD");
            link.add(pair.number("thisFldNum", unsigned{r.aiThisTabFld[k]})
                         .number("otherFldNum", unsigned{r.aiOthTabFld[k]}));
        }
        table.add(link);
    }
    return std::move(table.element);
}

std::unique_ptr<xml::Any> DatabaseSchema::toXml() const {
    auto root = std::make_unique<xml::Any>("DATABASE");
    for (const TableSchema& table : tables) root->addObject(table.toXml().release(), true);
    // readSchema stores -1 when dbVersion is absent, so only a negative version leaves the
    // attribute out; 0 is written.
    if (dbVersion >= 0) root->setAttribute("dbVersion", formatNumber(dbVersion));
    return root;
}

STRING schemaFileText(const DatabaseSchema& schema) { return xml::writeXmlHeader(*schema.toXml(), STRING(), STRING()); }

// writeToFile's true result for a failed write is ignored, and an OpenWriteError from the folder
// check is swallowed; other exceptions still propagate.
void writeActualSchema(const DatabaseSchema& schema, const STRING& alias) {
    try {
        writeToFile(schemaFileText(schema), temporaryFilePath(alias + ".xml"));
    } catch (const OpenWriteError&) {
        // no folder of the program's own to write into: the dump is left out like an unwritable file
    }
}

}  // namespace vok::vcl
