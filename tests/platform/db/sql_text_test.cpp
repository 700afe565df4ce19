// Reading statement texts and date-time texts.
#include <gtest/gtest.h>

#include "platform/db/SqlText.h"
#include "platform/db/Timestamp.h"

// Each case rewrites named parameters to the mark plus a position, numbered by first appearance
// and matched without regard to case: in "where a = :x or b = :X and c = :y", both :x and :X
// become ?1 and :y becomes ?2, so names is {x, y}. Colons inside quoted literals (including
// doubled quotes), double-quoted names, line and block comments, and the "::" cast stay as
// written. An unterminated literal swallows the rest of the text, so that case yields no names.
TEST(RewriteParams, NamesBecomePositionsOutsideLiteralsAndComments) {
    struct Case {
        const char* sql;
        char mark;
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"select * from t where a = :x", '$', "select * from t where a = $1", {"x"}},
        {"where a = :x or b = :X and c = :y", '?', "where a = ?1 or b = ?1 and c = ?2", {"x", "y"}},
        {"where a = ':x' and b = :x", '$', "where a = ':x' and b = $1", {"x"}},
        {"where a = 'it''s :x' and b = :y", '$', "where a = 'it''s :x' and b = $1", {"y"}},
        {"select \":q\" from t -- :c\nwhere d = :d /* :e */",
         '$',
         "select \":q\" from t -- :c\nwhere d = $1 /* :e */",
         {"d"}},
        {"select a::text, :b from t", '$', "select a::text, $1 from t", {"b"}},
        {"values( :entry_name, :int_value )", '$', "values( $1, $2 )", {"entry_name", "int_value"}},
        {"select 1", '$', "select 1", {}},
        {"where t = '10:30' and u = :u1", '?', "where t = '10:30' and u = ?1", {"u1"}},
        {"where a = 'unterminated :x", '$', "where a = 'unterminated :x", {}},
    };
    for (const auto& c : cases) {
        PositionalSql p = rewriteParams(c.sql, c.mark);
        // The statement is streamed with each failure so that the failing case can be identified.
        EXPECT_EQ(p.text, c.text) << c.sql;
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}

// The result is the table's name in lower case. It is empty for a comma list, any join, a union, a
// statement that is not a select, or one with no FROM. A subquery in the select list does not
// count, so the outer "a" is still found. Aliases are ignored, and tabs and newlines serve as
// spaces.
TEST(SingleTableOf, OnlyASelectFromExactlyOneTable) {
    struct Case {
        const char* sql;
        const char* table;
    } cases[] = {
        {"select * from RECURRING where USERID = :theUser", "recurring"},
        {"select\t*\nfrom\tActivities\norder by StartTime", "activities"},
        {"select id from orvella o where o.userid = 1", "orvella"},
        {"select * from a, b", ""},
        {"select * from a join b on a.id = b.id", ""},
        {"select * from a left outer join b on a.id = b.id", ""},
        {"select id from a union select id from b", ""},
        {"select (select max(id) from b) from a", "a"},
        {"update a set x = 1", ""},
        {"select 1", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(singleTableOf(c.sql), c.table) << c.sql;
}

// The split works only on a select that ends in ORDER BY. Commas, keywords and quotes inside
// parentheses or literals are skipped, so the subquery's own WHERE and ORDER BY, and the literal
// 'where', are left alone. GROUP BY, a union, LIMIT after the order, an empty trailing item, or no
// ORDER BY at all give no result.
TEST(SplitOrderedSelect, TheHeadItsConditionAndTheOrderOutsideParentheses) {
    struct Case {
        const char* sql;
        const char* head;       // "" when the statement cannot be taken apart
        const char* condition;  // the head from its WHERE condition on; "" without one
        std::vector<std::string> order;
    } cases[] = {
        {"select * from a where x = 1 order by y, z", "select * from a where x = 1", " x = 1", {"y", "z"}},
        {"select a.*, b.name as n from a left outer join b on (b.id = a.b) where a.u = :u or a.v = 2\n"
         "order by a.e,  lower(b.name) , a.t",
         "select a.*, b.name as n from a left outer join b on (b.id = a.b) where a.u = :u or a.v = 2",
         " a.u = :u or a.v = 2",
         {"a.e", "lower(b.name)", "a.t"}},
        {"select * from a order by y", "select * from a", "", {"y"}},
        {"select * from a where x in (select y from b where z = 1 order by y) order by 'where', x",
         "select * from a where x in (select y from b where z = 1 order by y)",
         " x in (select y from b where z = 1 order by y)",
         {"'where'", "x"}},
        {"select * from a where x = 1", "", "", {}},
        {"select x, count(*) from a group by x order by x", "", "", {}},
        {"select x from a union select x from b order by x", "", "", {}},
        {"select x from a order by x limit 10", "", "", {}},
        {"select x from a order by x, ", "", "", {}},
        {"update a set x = 1 where y = 2", "", "", {}},
    };
    for (const auto& c : cases) {
        const auto parts = splitOrderedSelect(c.sql);
        // An empty expected head marks the cases that must fail. ASSERT stops the test before a
        // missing result could be dereferenced.
        ASSERT_EQ(parts.has_value(), *c.head != 0) << c.sql;
        if (!parts) continue;
        EXPECT_EQ(parts->head, c.head) << c.sql;
        // npos means the head has no WHERE. Otherwise the offset points just past the keyword, so
        // "select * from a where x = 1" yields " x = 1", with its leading space.
        EXPECT_EQ(parts->conditionAt == std::string::npos ? "" : parts->head.substr(parts->conditionAt), c.condition)
            << c.sql;
        EXPECT_EQ(parts->order, c.order) << c.sql;
    }
}

// Everything up to the last slash or backslash is dropped, then only the last extension. "A.B.C"
// keeps "A.B", and the letter case is kept as given.
TEST(BareTableName, EngineNamesLoseDirectoryAndExtension) {
    struct Case {
        const char* engine;
        const char* bare;
    } cases[] = {
        {"project.db", "project"}, {"ACLS.db", "ACLS"},
        {"ORVELLA", "ORVELLA"},    {"C:\\DATA\\USER_TAB.DB", "USER_TAB"},
        {"A.B.C", "A.B"},          {"/var/lib/x.db", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(bareTableName(c.engine), c.bare) << c.engine;
}

// Fractions become milliseconds: ".1" gives 100 and ".123456" gives 123. "T" may separate date and
// time, seconds may be left out, and a date alone means midnight. Days are checked against the
// month and the leap-year rule, so 2000-02-29 passes and 1900-02-29 fails. Hour 24, a bare dot, a
// zone offset, another date order and empty text are all refused.
TEST(TimestampText, ParsesTheFormsTheBackendsWriteAndRefusesOthers) {
    struct Case {
        const char* text;
        bool ok;
        Timestamp value;
    } cases[] = {
        {"2024-03-05 14:07:09.123", true, {2024, 3, 5, 14, 7, 9, 123}},
        {"2024-03-05 14:07:09.1", true, {2024, 3, 5, 14, 7, 9, 100}},
        {"2024-03-05 14:07:09.123456", true, {2024, 3, 5, 14, 7, 9, 123}},
        {"2024-03-05T14:07:09", true, {2024, 3, 5, 14, 7, 9, 0}},
        {"2024-03-05 14:07", true, {2024, 3, 5, 14, 7, 0, 0}},
        {"2024-02-29", true, {2024, 2, 29, 0, 0, 0, 0}},
        {"2023-02-29", false, {}},
        {"2000-02-29", true, {2000, 2, 29, 0, 0, 0, 0}},
        {"1900-02-29", false, {}},
        {"2024-04-31", false, {}},
        {"2024-13-01", false, {}},
        {"2024-03-05 24:00:00", false, {}},
        {"2024-03-05 14:07:09.", false, {}},
        {"2024-03-05 14:07:09+01", false, {}},
        {"05.03.2024", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        auto t = parseTimestamp(c.text);
        EXPECT_EQ(t.has_value(), c.ok) << c.text;
        // The value is compared only when both sides expect success, so a wrong outcome is
        // reported once, by the check above.
        if (t && c.ok) {
            EXPECT_EQ(*t, c.value) << c.text;
        }
    }
    // Each field is zero-padded to its fixed width: hour 4 becomes "04" and 12 milliseconds
    // becomes "012".
    EXPECT_EQ(formatTimestamp({2024, 3, 5, 4, 7, 9, 12}), "2024-03-05 04:07:09.012");
}
