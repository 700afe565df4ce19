// The schema file: reading it into a schema, writing a schema back, and the round trip.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/vok/TemporaryDirectory.h"
#include "SchemaBuilders.h"
#include "platform/db/Exception.h"
#include "vok/exceptions.h"
#include "platform/schema/schemaFile.h"
#include "vok/xml/Parser.h"

using namespace vok::vcl;
using namespace schema_test;
using vok::STRING;

namespace {

// Each test gets its own temporary directory and an empty DatabaseSchema, so files written by one
// test are never read by another.
class SchemaFile : public ::testing::Test {
protected:
    // A schema file holding this DATABASE element.
    STRING fileWith(const std::string& database) {
        // The temporary ofstream is closed at the end of this statement, so the file is complete
        // before any read. Binary mode keeps each "\n" as one byte, so the line numbers in refusal
        // messages match the text as written. Each call overwrites the same schema.xml.
        std::ofstream(dir.path("schema.xml"), std::ios::binary) << "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n"
                                                                << database;
        return dir.string("schema.xml");
    }
    // The schema read from a file holding one TABLE T with this content.
    void readTable(const std::string& content) {
        // Wraps the content in a DATABASE element holding one TABLE named T, with no dbVersion
        // attribute, and reads it into the fixture's schema.
        schema.readFromXmlFile(fileWith("<DATABASE><TABLE name=\"T\">" + content + "</TABLE></DATABASE>"));
    }
    // getTable adds a table when the name is missing, as the writing tests rely on, so this
    // returns an empty T if the read did not define one.
    const TableSchema& table() { return schema.getTable("T"); }

    TemporaryDirectory dir;
    DatabaseSchema schema;
};

}  // namespace

// The builder calls take field numbers from 1. The expected text shows type 6 for fldINT32 and
// type 7 for fldFLOAT. The index fields are written in key order (2, then 1), and the link's path
// "C:\DATA\M.DB" is written only as refTable="M".
TEST_F(SchemaFile, WritesEveryRecordMemberInItsAttribute) {
    schema.dbVersion = 12;
    TableSchema& t = schema.getTable("T");
    field(t, "ID", Bde::fldINT32);
    // fields[1] is AMOUNT, the second field added. Its subtype 9 and units 8 and -1 must come out
    // as subType="9" unit1="8" unit2="-1".
    field(t, "AMOUNT", Bde::fldFLOAT, 8, -1).fields[1].iSubType = 9;
    // With false and true this index is written SECONDARY and UNIQUE, and bDescending gives DESC.
    // The expected text also shows maintained="true", although this line does not set it.
    index(t, "T_IDX", false, true, {2, 1}).indexes[0].bDescending = 1;
    required(t, 1);
    link(t, "T_FK", 1, "C:\\DATA\\M.DB", {1}, {3});
    // The expected text has no newline after the closing DATABASE tag.
    EXPECT_EQ(text(schemaFileText(schema)), R"(<?xml version="1.0" encoding="iso-8859-1" ?>
<DATABASE dbVersion="12">
<TABLE name="T">
<FIELD fldNum="1" name="ID" type="6" subType="0" unit1="0" unit2="0" />
<FIELD fldNum="2" name="AMOUNT" type="7" subType="9" unit1="8" unit2="-1" />
<INDEX name="T_IDX" primary="SECONDARY" unique="UNIQUE" descending="DESC" maintained="true">
<FIELD fldNum="2" />
<FIELD fldNum="1" />
</INDEX>
<VALIDITY fldNum="1" required="true" />
<REFERENCES name="T_FK" type="DEPENDENT" refTable="M">
<FIELD thisFldNum="1" otherFldNum="3" />
</REFERENCES>
</TABLE>
</DATABASE>)");
}

// A schema is written, checked by xmllint, read back, compared field by field and written again,
// which must give the same text.
TEST_F(SchemaFile, RoundTripKeepsTheSchemaAndPassesXmllint) {
    schema.dbVersion = 3;
    projectsAndActivities(schema);
    index(schema.getTable("PROJECT"), "NAME", false, true, {2});
    // the two additions older files lack
    schema.getTable("PROJECT").fields[0].bAutoKey = 1;
    // indexes[1] is the NAME index added above, as the findIndex("NAME") check below confirms.
    schema.getTable("PROJECT").indexes[1].bCaseInsensitive = 1;
    TableSchema& typed = schema.getTable("TYPED");
    // Seven fields, F1 to F2 in this order, each with units 10 and 2. F6 is the fourth of them,
    // which is why SOME_ROWS below uses iNotNullFld 4.
    for (std::uint16_t type : {1, 3, 5, 6, 7, 11, 2}) field(typed, ("F" + std::to_string(type)).c_str(), type, 10, 2);
    // The key order 3, 1, 2 is not ascending, so the read must keep the written order rather than
    // sort it.
    index(typed, "BY_THREE", false, false, {3, 1, 2});
    // BY_THREE is indexes[0] of TYPED, so this new index is indexes[1].
    index(typed, "SOME_ROWS", false, false, {1}).indexes[1].iNotNullFld = 4;  // only rows with a value in F6
    required(typed, 2, false);
    const STRING written = schemaFileText(schema);
    // The test treats a false return from writeToFile as a successful write.
    ASSERT_FALSE(vok::writeToFile(written, dir.string("out.xml")));
    // xmllint must be on the PATH. With --noout it prints only problems, and it returns 0 when the
    // file is well formed.
    EXPECT_EQ(std::system(("xmllint --noout " + dir.path("out.xml")).c_str()), 0);

    DatabaseSchema read;
    read.readFromXmlFile(dir.string("out.xml"));
    EXPECT_EQ(read.dbVersion, 3);
    // compare returns its differences as text, so an empty string means the read schema equals the
    // written one.
    EXPECT_EQ(text(read.compare(schema)), "");
    // Writing the schema that was read must give the same text, so nothing is lost or reordered
    // between the two writes.
    EXPECT_EQ(text(schemaFileText(read)), text(written));
    EXPECT_EQ(read.getTable("TYPED").indexes[0].iFldsInKey, 3);
    EXPECT_EQ(read.getTable("TYPED").indexes[0].aiKeyFld[0], 3);
    EXPECT_EQ(read.getTable("PROJECT").fields[0].bAutoKey, 1);
    // The second PROJECT field has no autoKey attribute in the file, and it reads back as 0.
    EXPECT_EQ(read.getTable("PROJECT").fields[1].bAutoKey, 0);
    EXPECT_EQ(read.getTable("PROJECT").findIndex("NAME")->bCaseInsensitive, 1);
    EXPECT_EQ(read.getTable("TYPED").findIndex("SOME_ROWS")->iNotNullFld, 4);
    // An index written without notNullFldNum reads back as 0.
    EXPECT_EQ(read.getTable("TYPED").findIndex("BY_THREE")->iNotNullFld, 0);
    // The new attributes come after the ones older files already had.
    EXPECT_NE(text(written).find("maintained=\"true\" notNullFldNum=\"4\">"), std::string::npos);
    EXPECT_NE(text(written).find("name=\"ID\" type=\"6\" subType=\"0\" unit1=\"0\" unit2=\"0\" autoKey=\"true\""),
              std::string::npos);
}

TEST_F(SchemaFile, NamesAreWrittenAsTheDeclarationSaysAndReadBack) {
    // Windows-1252 texts; the record holds the field name as UTF-8
    field(schema.getTable("Stra\xDF"
                          "e"),
          "H\xF6he", Bde::fldINT32);
    ASSERT_FALSE(vok::writeToFile(schemaFileText(schema), dir.string("names.xml")));
    // fileText gives the raw bytes. Under the iso-8859-1 declaration each name keeps its single
    // non-ASCII byte.
    const std::string written = fileText(dir.path("names.xml"));
    EXPECT_NE(written.find("name=\"Stra\xDF"
                           "e\""),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("name=\"H\xF6he\""), std::string::npos) << written;
    DatabaseSchema read;
    read.readFromXmlFile(dir.string("names.xml"));
    EXPECT_EQ(text(read.compare(schema)), "");
    // The single byte F6 of the file becomes the two bytes C3 B6 in the record, while compare
    // above still finds no difference.
    EXPECT_EQ(std::string(read.tables[0].fields[0].szName), "H\xC3\xB6he");  // records hold UTF-8
}

// A version set before the read is replaced by -1 when the file has none. Writing -1 then leaves
// out the attribute, and the empty table T is written self-closed.
TEST_F(SchemaFile, WithoutVersionReadsMinusOneAndWritesNone) {
    schema.dbVersion = 5;
    readTable("");
    EXPECT_EQ(schema.dbVersion, -1);
    EXPECT_EQ(text(schemaFileText(schema)),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n"
              "<DATABASE>\n<TABLE name=\"T\" />\n</DATABASE>");
}

// Each flag is set only by its exact upper-case word, or by "true" in lower case. Index A uses
// other cases, C has no flags at all, and B uses the exact words.
TEST_F(SchemaFile, FlagsAreExactWordsWithRegardToCase) {
    readTable(
        "<FIELD fldNum=\"1\" name=\"ID\" type=\"6\" subType=\"0\" unit1=\"0\" unit2=\"0\"/>"
        "<INDEX name=\"A\" primary=\"primary\" unique=\"unique\" descending=\"desc\" maintained=\"TRUE\"/>"
        "<INDEX name=\"B\" primary=\"PRIMARY\" unique=\"UNIQUE\" descending=\"DESC\" maintained=\"true\"/>"
        "<INDEX name=\"C\"/>"
        "<VALIDITY fldNum=\"1\" required=\"True\"/>"
        "<REFERENCES name=\"R1\" type=\"master\" refTable=\"X\"/><REFERENCES name=\"R2\" type=\"MASTER\" "
        "refTable=\"X\"/>");
    ASSERT_EQ(table().indexes.getCount(), 3u);
    // Indexes 0 and 2 are A and C: wrong case and missing attributes both read as false.
    for (std::uint32_t i : {0u, 2u}) {
        const Bde::IDXDesc& x = table().indexes[i];
        EXPECT_FALSE(x.bPrimary || x.bUnique || x.bDescending || x.bMaintained) << i;
    }
    const Bde::IDXDesc& b = table().indexes[1];
    EXPECT_TRUE(b.bPrimary && b.bUnique && b.bDescending && b.bMaintained);
    // "True" with a capital letter does not count as required.
    EXPECT_FALSE(table().validities[0].bRequired);
    // Any reference type other than the exact word MASTER, here "master", reads as DEPENDENT.
    EXPECT_EQ(table().references[0].eType, Bde::rintDEPENDENT);
    EXPECT_EQ(table().references[1].eType, Bde::rintMASTER);
}

// Each case puts a second element with a bad or missing number after a good field of table T. A
// table A comes before T in every file.
TEST_F(SchemaFile, BadNumbersEndTheReadKeepingWhatWasRead) {
    struct Case {
        const char* second;
        const char* message;
    } cases[] = {
        {"<FIELD fldNum=\"1\" name=\"B\" type=\"6\" subType=\"0\" unit1=\"0\"/>", "(empty)"},
        {"<FIELD fldNum=\"1\" name=\"B\" type=\"6\" subType=\"0\" unit1=\"0\" unit2=\"\"/>", "(empty)"},
        {"<FIELD fldNum=\"1\" name=\"B\" type=\"6\" subType=\"0\" unit1=\"0\" unit2=\"-1\"/>", "-1"},
        {"<FIELD fldNum=\"1\" name=\"B\" type=\"6\" subType=\"0\" unit1=\"0\" unit2=\"x\"/>", "x"},
        {"<FIELD fldNum=\"70000\" name=\"B\" type=\"6\" subType=\"0\" unit1=\"0\" unit2=\"0\"/>", "70000"},
        {"<INDEX name=\"I\"><FIELD/></INDEX>", "(empty)"},
        {"<REFERENCES name=\"R\" type=\"MASTER\" refTable=\"X\"><FIELD thisFldNum=\"1\"/></REFERENCES>", "(empty)"},
    };
    // For example, the first case has no unit2 at all and must throw BadNumericFormatError with
    // "(empty)" in its message. The fifth case refuses the field number 70000.
    for (const Case& c : cases) {
        DatabaseSchema s;
        const STRING path =
            fileWith(std::string("<DATABASE><TABLE name=\"A\"/><TABLE name=\"T\">") +
                     "<FIELD fldNum=\"1\" name=\"ID\" type=\"6\" subType=\"0\" unit1=\"0\" unit2=\"0\"/>" + c.second +
                     "</TABLE></DATABASE>");
        try {
            s.readFromXmlFile(path);
            // Reached only when the read did not throw, which is a failure for every case.
            ADD_FAILURE() << c.second << " was read";
        } catch (const vok::BadNumericFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Unlike the name refusals further down, this read stops where it failed: table A, read
        // first, stays in the schema at position 0.
        EXPECT_EQ(s.findTable("A"), 0) << c.second;
    }
}

TEST_F(SchemaFile, KeysLinksAndSeparators) {
    // This file has no XML declaration and is written in text mode, and it still reads.
    std::ofstream(dir.path("k.xml"))
        << "<DATABASE dbVersion=\"7\"><TABLE name=\"T\">"
           "<INDEX name=\"K\" primary=\"PRIMARY\" unique=\"UNIQUE\" descending=\"ASC\" maintained=\"true\">"
           "<FIELD fldNum=\"3\"/><FIELD fldNum=\"1\"/><FIELD fldNum=\"2\"/></INDEX>"
           "<REFERENCES name=\"L\" type=\"DEPENDENT\" refTable=\"M\">"
           "<FIELD thisFldNum=\"1\" otherFldNum=\"4\"/><FIELD thisFldNum=\"2\" otherFldNum=\"5\"/></REFERENCES>"
           "<UNKNOWN x=\"1\"/></TABLE></DATABASE>";
    // a path written with backslashes names the same file
    STRING path = dir.string("k.xml");
    // Every '/' of the path becomes '\', and the read must still open the file.
    path.replaceChar('/', '\\');
    schema.readFromXmlFile(path);
    EXPECT_EQ(schema.dbVersion, 7);
    const Bde::IDXDesc& k = table().indexes[0];
    EXPECT_EQ(k.iFldsInKey, 3);
    // The key fields 3, 1, 2 are folded into one number, 312, so a single check covers both the
    // values and their order.
    EXPECT_EQ(k.aiKeyFld[0] * 100 + k.aiKeyFld[1] * 10 + k.aiKeyFld[2], 312);
    const Bde::RINTDesc& l = table().references[0];
    EXPECT_EQ(l.iFldCount, 2);
    EXPECT_EQ(std::string(l.szTblName), "M");
    // The second pair of the link is field 2 to field 5, folded as 2*10+5 = 25.
    EXPECT_EQ(l.aiThisTabFld[1] * 10 + l.aiOthTabFld[1], 25);
}

// In each case the schema already holds version 4 and table KEEP, and a refused read must leave
// both as they were.
TEST_F(SchemaFile, DamagedOrEmptyFileIsRefusedWithTheParsersMessages) {
    // Each would otherwise create or check only part of the tables.
    struct Case {
        const char* what;
        std::string content;  // after the XML declaration
        std::string message;  // contained in the refusal
    } cases[] = {
        {"garbage", "\x01\x02<<<>>>", "defines no table"},
        {"end tag that closes nothing open", "<DATABASE><TABLE name=\"A\"></FIELD></TABLE></DATABASE>",
         "is damaged:\n2."},
        {"nothing after the declaration", "", "defines no table"},
        {"no DATABASE element", "<OTHER><TABLE name=\"T\"/></OTHER>", "defines no table"},
        {"DATABASE without tables", "<DATABASE dbVersion=\"3\"></DATABASE>", "defines no table"},
        {"cut inside a table",
         "<DATABASE dbVersion=\"3\"><TABLE name=\"A\"><FIELD fldNum=\"1\" name=\"X\" type=\"6\" subType=\"0\" "
         "unit1=\"0\" unit2=\"0\"/></TABLE><TABLE name=\"B\"><FIELD fldNum=\"1\" na",
         "is damaged:\n2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DatabaseSchema kept;
        kept.dbVersion = 4;
        kept.getTable("KEEP");
        const STRING path = fileWith(c.content);
        try {
            kept.readFromXmlFile(path);
            ADD_FAILURE() << "not refused";
        } catch (const Exception& e) {
            const std::string message = e.what();
            // rfind with start 0 matches only at the beginning, so the message must start with the
            // file's path.
            EXPECT_EQ(message.rfind("The schema file " + text(path) + " ", 0), 0u) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        EXPECT_EQ(kept.dbVersion, 4);
        EXPECT_EQ(kept.tables.getCount(), 1u);
        EXPECT_EQ(kept.findTable("KEEP"), 0);
    }
    // A file that does not exist throws OpenReadError, not the refusal checked above.
    EXPECT_THROW(schema.readFromXmlFile(dir.string("missing.xml")), vok::OpenReadError);
}

// writeActualSchema writes the schema as ORVELLA.xml into the folder named by TEMP, and the file
// must read back with its table.
TEST_F(SchemaFile, ActualSchemaGoesToTheTemporaryFolder) {
    const char* old = std::getenv("TEMP");
    // The value is copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("TEMP", dir.path("").c_str(), 1);
    schema.getTable("T");
    writeActualSchema(schema, "ORVELLA");
    DatabaseSchema read;
    read.readFromXmlFile(STRING::fromUtf8(keptFile(dir.getRoot(), "ORVELLA.xml")));
    EXPECT_EQ(read.findTable("T"), 0);
    // Restores TEMP, or removes it if it was not set, so later tests see the environment as
    // before.
    if (old)
        ::setenv("TEMP", saved.c_str(), 1);
    else
        ::unsetenv("TEMP");
}

namespace {

// A FIELD element of the schema file with that name.
std::string fieldNamed(int number, const std::string& name) {
    // Builds a type 6 field with zero units. The name goes in unescaped, so it must hold no
    // character that XML would need escaped.
    return "<FIELD fldNum=\"" + std::to_string(number) + "\" name=\"" + name +
           "\" type=\"6\" subType=\"0\" unit1=\"0\" unit2=\"0\"/>";
}

}  // namespace

TEST_F(SchemaFile, NamesThatWouldReachSqlAsTheyStandAreRefusedWithFileAndLine) {
    struct Case {
        const char* what;
        std::string tables;   // the TABLE elements, the offending one on line 4 of the file
        std::string refusal;  // after "The schema file F, line 4: "
    } cases[] = {
        {"a field name that ends the statement",
         "<TABLE name=\"A\"/>\n<TABLE name=\"T\">" + fieldNamed(1, "X); DROP TABLE A; --") + "</TABLE>",
         "the field name \"X); DROP TABLE A; --\" is no plain name (letters, digits and underscores, not starting with "
         "a "
         "digit)"},
        {"a table name starting with a digit", "<TABLE name=\"A\"/>\n<TABLE name=\"1T\"/>",
         "the table name \"1T\" is no plain name"},
        {"an index name with a blank",
         "<TABLE name=\"A\"/>\n<TABLE name=\"T\">" + fieldNamed(1, "ID") +
             "<INDEX name=\"I X\"><FIELD fldNum=\"1\"/></INDEX></TABLE>",
         "the index name \"I X\" is no plain name"},
        {"a link to a table with a quote",
         "<TABLE name=\"A\"/>\n<TABLE name=\"T\"><REFERENCES name=\"R\" type=\"DEPENDENT\" refTable=\"A'\"/></TABLE>",
         "the table name \"A'\" is no plain name"},
        {"a table named by a reserved word", "<TABLE name=\"A\"/>\n<TABLE name=\"ORDER\"/>",
         "the table name ORDER is a reserved word of SQL"},
        {"a field named by a reserved word in lower case",
         "<TABLE name=\"A\"/>\n<TABLE name=\"T\">" + fieldNamed(1, "group") + "</TABLE>",
         "the field name group is a reserved word of SQL"},
        {"a link to a table named by a reserved word",
         "<TABLE name=\"A\"/>\n<TABLE name=\"T\"><REFERENCES name=\"R\" type=\"DEPENDENT\" refTable=\"User\"/></TABLE>",
         "the table name User is a reserved word of SQL"},
        {"a field name longer than its record",
         "<TABLE name=\"A\"/>\n<TABLE name=\"T\">" + fieldNamed(1, std::string(32, 'F')) + "</TABLE>",
         "the field name " + std::string(32, 'F') + " is longer than 31 characters"},
        {"a table defined twice, in another case", "<TABLE name=\"T\"/>\n<TABLE name=\"t\"/>",
         "table t is defined twice (first in the schema file "},
        {"a field defined twice in its table",
         "<TABLE name=\"A\"/>\n<TABLE name=\"T\">" + fieldNamed(1, "ID") + fieldNamed(2, "id") + "</TABLE>",
         "field id is defined twice"},
        {"an index name two tables use",
         "<TABLE name=\"A\">" + fieldNamed(1, "ID") +
             "<INDEX name=\"BY_ID\"><FIELD fldNum=\"1\"/></INDEX></TABLE>\n"
             "<TABLE name=\"T\">" +
             fieldNamed(1, "ID") + "<INDEX name=\"BY_ID\"><FIELD fldNum=\"1\"/></INDEX></TABLE>",
         "index BY_ID is defined twice (first in the schema file "},
        {"an index named like a field, created under the name another index has",
         "<TABLE name=\"A\"><INDEX name=\"T_ID_IDX\"/></TABLE>\n"
         "<TABLE name=\"T\">" +
             fieldNamed(1, "ID") + "<INDEX name=\"ID\"><FIELD fldNum=\"1\"/></INDEX></TABLE>",
         "index T_ID_IDX is defined twice"},
    };
    // KEEP is added first, so a refusal can be shown to leave the schema as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DatabaseSchema kept;
        kept.getTable("KEEP");
        const STRING path = fileWith("<DATABASE dbVersion=\"3\">\n" + c.tables + "\n</DATABASE>");
        try {
            kept.readFromXmlFile(path);
            ADD_FAILURE() << "not refused";
        } catch (const Exception& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("The schema file " + text(path) + ", line 4: " + c.refusal, 0), 0u) << message;
        }
        // Unlike a bad number, a refused name keeps nothing from the file, not even tables before
        // the offending one.
        EXPECT_EQ(kept.tables.getCount(), 1u) << "nothing of the file was taken";
        // The file's dbVersion 3 is not taken either.
        EXPECT_EQ(kept.dbVersion, -1);
    }
    // names beyond ASCII are letters to both engines
    readTable(fieldNamed(1, "H\xF6he_2"));
    // The accepted name is stored as UTF-8, with C3 B6 in place of the single byte F6.
    EXPECT_EQ(std::string(table().fields[0].szName), "H\xC3\xB6he_2");
}

TEST_F(SchemaFile, EveryRefusalOfAValueNamesFileLineAndAttribute) {
    const STRING path = fileWith(
        "<DATABASE>\n<TABLE name=\"T\">\n<FIELD fldNum=\"1\" name=\"ID\" type=\"6\" "
        "subType=\"0\" unit1=\"abc\" unit2=\"0\"/>\n</TABLE>\n</DATABASE>");
    try {
        schema.readFromXmlFile(path);
        ADD_FAILURE() << "read";
    } catch (const vok::BadNumericFormatError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Bad Numeric Format: abc: in the schema file " + text(path) + ", line 4, attribute unit1 of FIELD");
    }
    // a type the file may carry but no database column has is refused when the tables are made
    const STRING typed =
        fileWith("<DATABASE>\n<TABLE name=\"T\">\n" + fieldNamed(1, "ID") +
                 "\n<FIELD fldNum=\"2\" name=\"FLAG\" type=\"4\" subType=\"0\" unit1=\"0\" unit2=\"0\"/>"
                 "\n</TABLE>\n</DATABASE>");
    DatabaseSchema read;
    read.readFromXmlFile(typed);
    try {
        read.getCreateStatements(0);
        ADD_FAILURE() << "made";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "The schema file " + text(typed) + ", line 5: unkown type 4 of field FLAG");
    }
}

// Four hundred nested, unclosed <a> elements make far more parser messages than the refusal shows.
TEST_F(SchemaFile, ADamagedFileShowsTwentyOfTheParsersMessagesAndCountsTheRest) {
    // elements nested deeper than the parser follows, each a message of its own
    std::string nested = "<DATABASE><TABLE name=\"T\">";
    for (int i = 0; i < 400; ++i) nested += "<a>\n";
    const STRING path = fileWith(nested);
    std::istringstream again("<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?>\n" + nested);
    // The same text is parsed separately, so the test knows the parser's own messages and count to
    // compare against.
    vok::xml::Parser parser(again);
    parser.readFile(false);
    const std::uint64_t problems = parser.getErrorCount();  // the parser keeps 100 messages and counts the rest
    // More than 101 ensures the count goes past the messages the parser keeps.
    ASSERT_GT(problems, 101u);
    try {
        schema.readFromXmlFile(path);
        ADD_FAILURE() << "read";
    } catch (const Exception& e) {
        const std::string message = e.what();
        std::vector<std::string> lines;
        std::istringstream split(message);
        for (std::string line; std::getline(split, line);) lines.push_back(line);
        // One header line, twenty messages and one summary line make 22 lines.
        ASSERT_EQ(lines.size(), 22u) << message;
        EXPECT_EQ(lines[0], "The schema file " + text(path) + " is damaged:");
        EXPECT_EQ(lines[1], text(parser.getErrors()[0]));
        EXPECT_EQ(lines[20], text(parser.getErrors()[19]));
        // The last line starts with a UTF-8 ellipsis. For example, 150 problems would give "… and
        // 130 more".
        EXPECT_EQ(lines[21], "\xE2\x80\xA6 and " + std::to_string(problems - 20) + " more");
    }
}

TEST_F(SchemaFile, AFileFarLargerThanASchemaIsRefusedUnread) {
    std::string large = "<DATABASE><TABLE name=\"T\"/></DATABASE>";
    // One MiB of spaces after an otherwise valid schema makes the file too large, and it is
    // refused before parsing.
    large += std::string(1024 * 1024, ' ');
    const STRING path = fileWith(large);
    try {
        schema.readFromXmlFile(path);
        ADD_FAILURE() << "read";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("The schema file " + text(path) + " is no schema file: it holds ", 0), 0u)
            << e.what();
    }
    // The refusal leaves the schema with no tables.
    EXPECT_TRUE(schema.tables.isEmpty());
}
