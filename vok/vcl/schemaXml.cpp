// The schema file: DATABASE with TABLE elements holding FIELD, INDEX, VALIDITY and REFERENCES.
#include <cstring>
#include <limits>
#include <sstream>

#include "platform/db/Exception.h"
#include "vok/exceptions.h"
#include "vok/formatNumber.h"
#include "vok/textToNumber.h"
#include "vok/vcl/DatabaseSchema.h"
#include "vok/vcl/schemaFile.h"
#include "vok/xml/Any.h"
#include "vok/xml/Parser.h"
#include "vok/xml/XmlHeader.h"

namespace vok::vcl {

namespace {

// A required number attribute: unsigned decimal that fits the record member.
template <class T>
T number(const xml::Element& element, const char* attribute) {
    // Example: fldNum="70000" read into std::uint16_t exceeds 65535 and throws
    // IntegerOverflowError; for std::int16_t the limit is 32767.
    const STRING text = element.getAttribute(attribute);
    const unsigned value = checkedTextToValue<unsigned>(text.c_str());
    if (value > static_cast<unsigned>(std::numeric_limits<T>::max())) throw IntegerOverflowError(text);
    return static_cast<T>(value);
}

bool attributeIs(const xml::Element& element, const char* attribute, const char* value) {
    // A missing attribute reads as empty text, so it never matches a non-empty value.
    return std::strcmp(element.getAttribute(attribute).c_str(), value) == 0;
}

// The child elements of that tag, in document order.
xml::XmlArray children(const xml::Element& parent, const char* tag) {
    xml::XmlArray found;
    // The empty uri means tags are matched against the local name as it is written in the file.
    parent.getChildElements(found, tag, STRING());
    return found;
}

// The key or link fields a record can hold (16); further ones are left out.
std::uint16_t keyCount(const xml::XmlArray& fields) {
    // Example: 20 FIELD children give 16; the remaining 4 are not read.
    return static_cast<std::uint16_t>(fields.getCount() < 16 ? fields.getCount() : 16);
}

// Builds one element through chained calls; add moves ownership of the child's element into this
// one and leaves the child Writer empty.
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

void TableSchema::readFromXml(const xml::Element& table) {
    const xml::XmlArray fieldElements = children(table, "FIELD");
    for (std::uint32_t i = 0; i < fieldElements.getCount(); ++i) {
        const xml::Element& e = *fieldElements[i];
        // The entry at the element's position is filled, so the document order of FIELD elements
        // becomes the order of fields.
        Bde::FLDDesc& f = fields.getOrCreateElement(i);
        setRecordName(f.szName, e.getAttribute("name"));
        f.iFldNum = number<std::uint16_t>(e, "fldNum");
        f.iFldType = number<std::uint16_t>(e, "type");
        f.iSubType = number<std::uint16_t>(e, "subType");
        f.iUnits1 = number<std::int16_t>(e, "unit1");
        f.iUnits2 = number<std::int16_t>(e, "unit2");
        // A missing attribute gives false.
        f.bAutoKey = attributeIs(e, "autoKey", "true");  // optional: older files lack it
    }
    const xml::XmlArray indexElements = children(table, "INDEX");
    for (std::uint32_t i = 0; i < indexElements.getCount(); ++i) {
        const xml::Element& e = *indexElements[i];
        Bde::IDXDesc& x = indexes.getOrCreateElement(i);
        setRecordName(x.szName, e.getAttribute("name"));
        // Each flag is set only by its exact keyword; for example, primary="SECONDARY" or any
        // other text gives false.
        x.bPrimary = attributeIs(e, "primary", "PRIMARY");
        x.bUnique = attributeIs(e, "unique", "UNIQUE");
        x.bDescending = attributeIs(e, "descending", "DESC");
        x.bMaintained = attributeIs(e, "maintained", "true");
        x.bCaseInsensitive = attributeIs(e, "caseInsensitive", "true");  // optional: older files lack it
        const xml::XmlArray keys = children(e, "FIELD");
        x.iFldsInKey = keyCount(keys);
        // Key fields are stored as field numbers, not names.
        for (std::uint16_t k = 0; k < x.iFldsInKey; ++k) x.aiKeyFld[k] = number<std::uint16_t>(*keys[k], "fldNum");
    }
    const xml::XmlArray validityElements = children(table, "VALIDITY");
    for (std::uint32_t i = 0; i < validityElements.getCount(); ++i) {
        const xml::Element& e = *validityElements[i];
        Bde::VCHKDesc& v = validities.getOrCreateElement(i);
        v.iFldNum = number<std::uint16_t>(e, "fldNum");
        v.bRequired = attributeIs(e, "required", "true");
    }
    const xml::XmlArray referenceElements = children(table, "REFERENCES");
    for (std::uint32_t i = 0; i < referenceElements.getCount(); ++i) {
        const xml::Element& e = *referenceElements[i];
        Bde::RINTDesc& r = references.getOrCreateElement(i);
        setRecordName(r.szRintName, e.getAttribute("name"));
        // Any type other than MASTER, or no type at all, is read as dependent.
        r.eType = attributeIs(e, "type", "MASTER") ? Bde::rintMASTER : Bde::rintDEPENDENT;
        setRecordName(r.szTblName, e.getAttribute("refTable"));
        const xml::XmlArray linked = children(e, "FIELD");
        r.iFldCount = keyCount(linked);
        for (std::uint16_t k = 0; k < r.iFldCount; ++k) {
            r.aiThisTabFld[k] = number<std::uint16_t>(*linked[k], "thisFldNum");
            r.aiOthTabFld[k] = number<std::uint16_t>(*linked[k], "otherFldNum");
        }
    }
}

void DatabaseSchema::readFromXmlFile(const STRING& path) {
    STRING fileName = path;
    // The path is passed on with forward slashes only.
    fileName.replaceChar('\\', '/');  // a path written with the other separator
    xml::Parser parser(fileName);
    readFromParser(parser, fileName);
}

void DatabaseSchema::readFromXmlText(const std::string& text, const STRING& sourceName) {
    std::istringstream stream(text);
    // Text held in memory goes through the same parser and checks as a file, with sourceName used
    // in the messages.
    xml::Parser parser(stream, sourceName);
    readFromParser(parser, sourceName);
}

void DatabaseSchema::readFromParser(xml::Parser& parser, const STRING& sourceName) {
    const std::unique_ptr<xml::Document> document = parser.readFile(false);
    // A damaged file would create or check part of the tables: it is refused with the
    // parser's own messages, before the schema changes.
    if (!parser.getErrors().isEmpty()) {
        STRING message = "The schema file " + sourceName + " is damaged:";
        for (const STRING& problem : parser.getErrors()) message += "\n" + problem;
        throw Exception(message.toStdString());
    }
    const xml::Element* root = document->findElement("DATABASE", STRING());
    // A file without a DATABASE root or without any TABLE is refused before the schema is touched.
    if (!root || children(*root, "TABLE").isEmpty())
        throw Exception(("The schema file " + sourceName + " defines no table").toStdString());
    const STRING version = root->getAttribute("dbVersion");
    // A missing dbVersion is stored as -1; toXml omits negative versions, so the attribute stays
    // absent when the schema is written back.
    dbVersion = version.isEmpty() ? -1 : number<std::int32_t>(*root, "dbVersion");
    // Old tables are dropped only after every check has passed, so a refused file leaves the
    // previous schema intact.
    tables.clear();
    const xml::XmlArray tableElements = children(*root, "TABLE");
    // Each TABLE element fills the schema's entry for its name attribute.
    for (const xml::Element* table : tableElements) getTable(table->getAttribute("name")).readFromXml(*table);
}

std::unique_ptr<xml::Any> TableSchema::toXml() const {
    Writer table("TABLE");
    table.set("name", name);
    for (const Bde::FLDDesc& f : fields) {
        Writer field("FIELD");
        // Every number attribute that readFromXml requires is written for every field, so the
        // output reads back.
        field.number("fldNum", unsigned{f.iFldNum}).set("name", recordName(f.szName));
        field.number("type", unsigned{f.iFldType}).number("subType", unsigned{f.iSubType});
        field.number("unit1", int{f.iUnits1}).number("unit2", int{f.iUnits2});
        // autoKey and caseInsensitive are written only when true, matching the readers that treat
        // them as optional.
        if (f.bAutoKey) field.set("autoKey", formatBool(true));
        table.add(field);
    }
    for (const Bde::IDXDesc& x : indexes) {
        Writer index("INDEX");
        index.set("name", recordName(x.szName)).set("primary", x.bPrimary ? "PRIMARY" : "SECONDARY");
        index.set("unique", x.bUnique ? "UNIQUE" : "NON-UNIQUE").set("descending", x.bDescending ? "DESC" : "ASC");
        index.set("maintained", formatBool(x.bMaintained != 0));
        if (x.bCaseInsensitive) index.set("caseInsensitive", formatBool(true));
        // At most 16 key fields are written, the same limit keyCount applies when reading.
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
        // MASTER is written only when eType is 0; the reader turns any other type text into
        // dependent.
        link.set("name", recordName(r.szRintName)).set("type", r.eType != 0 ? "DEPENDENT" : "MASTER");
        link.set("refTable", getTableName(recordName(r.szTblName)));
        for (std::uint16_t k = 0; k < r.iFldCount && k < 16; ++k) {
            Writer pair("FIELD");
            link.add(pair.number("thisFldNum", unsigned{r.aiThisTabFld[k]}).number("otherFldNum", unsigned{r.aiOthTabFld[k]}));
        }
        table.add(link);
    }
    // The finished element is handed to the caller; the Writer keeps nothing.
    return std::move(table.element);
}

std::unique_ptr<xml::Any> DatabaseSchema::toXml() const {
    auto root = std::make_unique<xml::Any>("DATABASE");
    for (const TableSchema& table : tables) root->addObject(table.toXml().release(), true);
    // The version is written only when known, that is, not negative.
    if (dbVersion >= 0) root->setAttribute("dbVersion", formatNumber(dbVersion));
    return root;
}

STRING schemaFileText(const DatabaseSchema& schema) {
    // The whole schema as XML text behind the standard header, with empty arguments for the two
    // remaining header parts.
    return xml::writeXmlHeader(*schema.toXml(), STRING(), STRING());
}

void writeActualSchema(const DatabaseSchema& schema, const STRING& alias) {
    // The text goes to a temporary file named after the alias, for example alias "MAIN" gives
    // MAIN.xml.
    writeToFile(schemaFileText(schema), temporaryFilePath(alias + ".xml"));
}

}  // namespace vok::vcl
