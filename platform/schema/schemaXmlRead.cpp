// Reading the schema file into a schema. Every refusal names the file and the line; a damaged
// file is refused with the parser's first messages; every name that reaches SQL is a plain name,
// defined once.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "platform/db/Exception.h"
#include "vok/exceptions.h"
#include "vok/formatNumber.h"
#include "vok/textToNumber.h"
#include "platform/schema/DatabaseSchema.h"
#include "vok/xml/Parser.h"

namespace vok::vcl {

namespace {

// The parser's messages a refusal shows; the others are counted.
constexpr std::uint32_t shownProblems = 20;
// A schema file is a few kilobytes; anything near this size is no schema file, and reading
// it would only cost time and memory.
constexpr std::uintmax_t largestSchemaFile = 1024 * 1024;

// A parser that keeps the line on which each element began.
class PositionedParser : public xml::Parser {
public:
    using Parser::Parser;
    std::unique_ptr<xml::Element> createElement(const STRING& tag) override {
        std::unique_ptr<xml::Element> element = Parser::createElement(tag);
        if (element) lines_[element.get()] = getPosition().line;
        return element;
    }
    std::int32_t lineOf(const xml::Element& element) const {
        const auto found = lines_.find(&element);
        return found == lines_.end() ? 0 : found->second;
    }

private:
    std::unordered_map<const xml::Element*, std::int32_t> lines_;
};

// Where an element of the file stood: "schema file F, line L"; empty for an element the
// caller built itself.
class Positions {
public:
    Positions() = default;
    Positions(const PositionedParser& parser, const STRING& source) : parser_(&parser), source_(source) {}
    STRING of(const xml::Element& element) const {
        if (!parser_) return STRING();
        return "schema file " + source_ + ", line " + formatNumber(parser_->lineOf(element));
    }
    // The refusal of something at the element: "The schema file F, line L: " + the problem.
    [[noreturn]] void refuse(const xml::Element& element, const STRING& problem) const {
        const STRING where = of(element);
        throw Exception(((where.isEmpty() ? STRING() : "The " + where + ": ") + problem).toStdString());
    }

private:
    const PositionedParser* parser_ = nullptr;
    STRING source_;
};

// A required number attribute: unsigned decimal that fits the record member. The library's
// error, with the place in the file added.
template <class T>
T number(const xml::Element& element, const char* attribute, const Positions& where) {
    const STRING text = element.getAttribute(attribute);
    try {
        const unsigned value = checkedTextToValue<unsigned>(text.c_str());
        if (value > static_cast<unsigned>(std::numeric_limits<T>::max())) throw IntegerOverflowError(text);
        return static_cast<T>(value);
    } catch (LibraryException& error) {
        const STRING at = where.of(element);
        if (!at.isEmpty()) error.appendDetails("in the " + at + ", attribute " + attribute + " of " + element.getTag());
        throw;
    }
}

bool attributeIs(const xml::Element& element, const char* attribute, const char* value) {
    return std::strcmp(element.getAttribute(attribute).c_str(), value) == 0;
}

// The child elements of that tag, in document order.
xml::XmlArray children(const xml::Element& parent, const char* tag) {
    xml::XmlArray found;
    parent.getChildElements(found, tag, STRING());
    return found;
}

// The key or link fields a record can hold (16); further ones are left out.
std::uint16_t keyCount(const xml::XmlArray& fields) {
    return static_cast<std::uint16_t>(fields.getCount() < 16 ? fields.getCount() : 16);
}

// Letters, digits and underscores, not starting with a digit: a name SQL takes as it stands.
// Characters beyond ASCII are letters to both engines.
bool isPlainName(const STRING& name) {
    const char* text = name.c_str();
    if (!*text || (*text >= '0' && *text <= '9')) return false;
    for (; *text; ++text) {
        const unsigned char c = static_cast<unsigned char>(*text);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
        if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

// Words that SQLite or PostgreSQL do not take as a table, column, index or constraint name
// written as it stands; sorted.
constexpr std::string_view reservedWords[] = {
    "ADD", "ALL", "ALTER", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY", "AS", "ASC", "ASYMMETRIC", "AUTHORIZATION",
    "AUTOINCREMENT", "BETWEEN", "BINARY", "BOTH", "CASE", "CAST", "CHECK", "COLLATE", "COLLATION", "COLUMN", "COMMIT",
    "CONCURRENTLY", "CONSTRAINT", "CREATE", "CROSS", "CURRENT_CATALOG", "CURRENT_DATE", "CURRENT_ROLE",
    "CURRENT_SCHEMA", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "DEFAULT", "DEFERRABLE", "DELETE", "DESC",
    "DISTINCT", "DO", "DROP", "ELSE", "END", "ESCAPE", "EXCEPT", "EXISTS", "FALSE", "FETCH", "FOR", "FOREIGN",
    "FREEZE", "FROM", "FULL", "GRANT", "GROUP", "HAVING", "ILIKE", "IN", "INDEX", "INITIALLY", "INNER", "INSERT",
    "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "LATERAL", "LEADING", "LEFT", "LIKE", "LIMIT", "LOCALTIME",
    "LOCALTIMESTAMP", "NATURAL", "NOT", "NOTNULL", "NULL", "OFFSET", "ON", "ONLY", "OR", "ORDER", "OUTER",
    "OVERLAPS", "PLACING", "PRIMARY", "REFERENCES", "RETURNING", "RIGHT", "SELECT", "SESSION_USER", "SET", "SIMILAR",
    "SOME", "SYMMETRIC", "TABLE", "TABLESAMPLE", "THEN", "TO", "TRAILING", "TRANSACTION", "TRUE", "UNION", "UNIQUE",
    "UPDATE", "USER", "USING", "VALUES", "VARIADIC", "VERBOSE", "WHEN", "WHERE", "WINDOW", "WITH"};
static_assert(std::ranges::is_sorted(reservedWords));

bool isReservedWord(const STRING& name) {
    std::string upper = name.toStdString();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::binary_search(std::begin(reservedWords), std::end(reservedWords), std::string_view(upper));
}

// Names that reach SQL: each must be a plain name that fits its record, and each kind is
// defined once in its scope (compared without regard to case, as the engines compare them).
class NameCheck {
public:
    NameCheck(const Positions& where, const char* kind, std::size_t longest)
        : where_(where), kind_(kind), longest_(longest) {}

    // The element's name; refused when it is no plain name or was defined before.
    void add(const xml::Element& element, const STRING& name) {
        check(element, name);
        const auto [first, added] = seen_.emplace(CI_STRING(name), where_.of(element));
        if (!added)
            where_.refuse(element, STRING(kind_) + " " + name + " is defined twice" +
                                       (first->second.isEmpty() ? STRING() : " (first in the " + first->second + ")"));
    }
    // A name that is used, not defined.
    void check(const xml::Element& element, const STRING& name) const {
        if (!isPlainName(name))
            where_.refuse(element,
                          STRING("the ") + kind_ + " name \"" + name +
                              "\" is no plain name (letters, digits and underscores, not starting with a digit)");
        if (isReservedWord(name))
            where_.refuse(element, STRING("the ") + kind_ + " name " + name + " is a reserved word of SQL");
        if (static_cast<std::size_t>(name.length()) > longest_)
            where_.refuse(element, STRING("the ") + kind_ + " name " + name + " is longer than " +
                                       formatNumber(static_cast<int>(longest_)) + " characters");
    }

private:
    const Positions& where_;
    const char* kind_;
    std::size_t longest_;
    std::map<CI_STRING, STRING> seen_;
};

constexpr std::size_t longestName = 31, longestTableName = 260;

// Every name of a TABLE element that reaches SQL: fields and links in the table, indexes in
// the whole schema (the engines keep index names per schema, not per table), under the name
// they are created by.
void checkTableNames(const xml::Element& table, const STRING& tableName, const Positions& where,
                     NameCheck& indexNames) {
    NameCheck fieldNames(where, "field", longestName), linkNames(where, "link", longestName);
    const NameCheck tableNames(where, "table", longestTableName);
    for (const xml::Element* field : children(table, "FIELD")) fieldNames.add(*field, field->getAttribute("name"));
    for (const xml::Element* index : children(table, "INDEX")) {
        const STRING name = index->getAttribute("name");
        if (name.isEmpty()) continue;  // named by the engine
        bool namedLikeField = false;
        for (const xml::Element* field : children(table, "FIELD"))
            namedLikeField = namedLikeField || CI_STRING(field->getAttribute("name")) == name;
        if (namedLikeField) {
            fieldNames.check(*index, name);
            indexNames.add(*index, tableName + "_" + name + "_IDX");
        } else {
            indexNames.add(*index, name);
        }
    }
    for (const xml::Element* link : children(table, "REFERENCES")) {
        linkNames.add(*link, link->getAttribute("name"));
        tableNames.check(*link, link->getAttribute("refTable"));
    }
}

// Fills one table from its element.
void readTable(TableSchema& schema, const xml::Element& table, const Positions& where) {
    schema.origin = where.of(table);
    const xml::XmlArray fieldElements = children(table, "FIELD");
    schema.fieldOrigins.clear();
    for (std::uint32_t i = 0; i < fieldElements.getCount(); ++i) {
        const xml::Element& e = *fieldElements[i];
        Bde::FLDDesc& f = schema.fields.getOrCreateElement(i);
        schema.fieldOrigins.push_back(where.of(e));
        setRecordName(f.szName, e.getAttribute("name"));
        f.iFldNum = number<std::uint16_t>(e, "fldNum", where);
        f.iFldType = number<std::uint16_t>(e, "type", where);
        f.iSubType = number<std::uint16_t>(e, "subType", where);
        f.iUnits1 = number<std::int16_t>(e, "unit1", where);
        f.iUnits2 = number<std::int16_t>(e, "unit2", where);
        f.bAutoKey = attributeIs(e, "autoKey", "true");  // optional: older files lack it
    }
    const xml::XmlArray indexElements = children(table, "INDEX");
    for (std::uint32_t i = 0; i < indexElements.getCount(); ++i) {
        const xml::Element& e = *indexElements[i];
        Bde::IDXDesc& x = schema.indexes.getOrCreateElement(i);
        setRecordName(x.szName, e.getAttribute("name"));
        x.bPrimary = attributeIs(e, "primary", "PRIMARY");
        x.bUnique = attributeIs(e, "unique", "UNIQUE");
        x.bDescending = attributeIs(e, "descending", "DESC");
        x.bMaintained = attributeIs(e, "maintained", "true");
        x.bCaseInsensitive = attributeIs(e, "caseInsensitive", "true");  // optional: older files lack it
        // optional: an index of only the rows with a value in that field
        if (!e.getAttribute("notNullFldNum").isEmpty())
            x.iNotNullFld = number<std::uint16_t>(e, "notNullFldNum", where);
        const xml::XmlArray keys = children(e, "FIELD");
        x.iFldsInKey = keyCount(keys);
        for (std::uint16_t k = 0; k < x.iFldsInKey; ++k)
            x.aiKeyFld[k] = number<std::uint16_t>(*keys[k], "fldNum", where);
    }
    const xml::XmlArray validityElements = children(table, "VALIDITY");
    for (std::uint32_t i = 0; i < validityElements.getCount(); ++i) {
        const xml::Element& e = *validityElements[i];
        Bde::VCHKDesc& v = schema.validities.getOrCreateElement(i);
        v.iFldNum = number<std::uint16_t>(e, "fldNum", where);
        v.bRequired = attributeIs(e, "required", "true");
    }
    const xml::XmlArray referenceElements = children(table, "REFERENCES");
    for (std::uint32_t i = 0; i < referenceElements.getCount(); ++i) {
        const xml::Element& e = *referenceElements[i];
        Bde::RINTDesc& r = schema.references.getOrCreateElement(i);
        setRecordName(r.szRintName, e.getAttribute("name"));
        r.eType = attributeIs(e, "type", "MASTER") ? Bde::rintMASTER : Bde::rintDEPENDENT;
        setRecordName(r.szTblName, e.getAttribute("refTable"));
        const xml::XmlArray linked = children(e, "FIELD");
        r.iFldCount = keyCount(linked);
        for (std::uint16_t k = 0; k < r.iFldCount; ++k) {
            r.aiThisTabFld[k] = number<std::uint16_t>(*linked[k], "thisFldNum", where);
            r.aiOthTabFld[k] = number<std::uint16_t>(*linked[k], "otherFldNum", where);
        }
    }
}

// The parser's messages: the first ones, and how many more there are.
STRING problemsOf(const xml::Parser& parser) {
    const Array<STRING>& problems = parser.getErrors();
    STRING text;
    for (std::uint32_t i = 0; i < problems.getCount() && i < shownProblems; ++i) text += "\n" + problems[i];
    const std::uint64_t total = parser.getErrorCount();
    if (total > shownProblems)
        text += STRING::fromUtf8("\n\xE2\x80\xA6 and ") + formatNumber(static_cast<unsigned>(total - shownProblems)) +
                " more";
    return text;
}

// Fills the schema from what the parser read.
void readSchema(DatabaseSchema& schema, PositionedParser& parser, const STRING& sourceName) {
    const std::unique_ptr<xml::Document> document = parser.readFile(false);
    // A damaged file would create or check part of the tables: it is refused with the
    // parser's own messages, before the schema changes.
    if (!parser.getErrors().isEmpty())
        throw Exception(("The schema file " + sourceName + " is damaged:" + problemsOf(parser)).toStdString());
    const xml::Element* root = document->findElement("DATABASE", STRING());
    if (!root || children(*root, "TABLE").isEmpty())
        throw Exception(("The schema file " + sourceName + " defines no table").toStdString());
    const Positions where(parser, sourceName);

    // names first: a file that would put a name into SQL that does not belong there changes nothing
    const xml::XmlArray tableElements = children(*root, "TABLE");
    NameCheck tableNames(where, "table", longestTableName), indexNames(where, "index", longestTableName);
    std::map<CI_STRING, const xml::Element*> byName;
    for (const xml::Element* table : tableElements) {
        const STRING name = table->getAttribute("name");
        tableNames.add(*table, name);
        checkTableNames(*table, name, where, indexNames);
        byName.emplace(CI_STRING(name), table);
    }

    const STRING version = root->getAttribute("dbVersion");
    schema.dbVersion = version.isEmpty() ? -1 : number<std::int32_t>(*root, "dbVersion", where);
    schema.tables.clear();
    // in name order, so that each table joins the ordered list at its end
    for (const auto& [name, table] : byName) readTable(schema.getTable(name), *table, where);
}

}  // namespace

void TableSchema::readFromXml(const xml::Element& table) { readTable(*this, table, Positions()); }

void DatabaseSchema::readFromXmlFile(const STRING& path) {
    STRING fileName = path;
    fileName.replaceChar('\\', '/');  // a path written with the other separator
    struct stat file {};
    if (::stat(fileName.toStdString().c_str(), &file) == 0 &&
        static_cast<std::uintmax_t>(file.st_size) > largestSchemaFile)
        throw Exception(("The schema file " + fileName + " is no schema file: it holds " +
                         std::to_string(file.st_size).c_str() + " bytes, a schema file at most " +
                         std::to_string(largestSchemaFile).c_str())
                            .toStdString());
    PositionedParser parser(fileName);
    readSchema(*this, parser, fileName);
}

void DatabaseSchema::readFromXmlText(const std::string& text, const STRING& sourceName) {
    std::istringstream stream(text);
    PositionedParser parser(stream, sourceName);
    readSchema(*this, parser, sourceName);
}

}  // namespace vok::vcl
