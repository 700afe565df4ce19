#pragma once
// Reading statement texts: named parameters and the one table of a simple select.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PositionalSql {
    std::string text;                // ":name" replaced by "<mark>n"
    std::vector<std::string> names;  // parameter n+1's name; a name used twice appears once
};

// Rewrites ":name" to "?n" or "$n". String literals, quoted names, comments and "::" casts
// are left alone. Names compare without regard to case.
PositionalSql rewriteParams(std::string_view sql, char mark);

// The table a select reads when it reads exactly one (no join, no second table, no
// union); "" otherwise.
std::string singleTableOf(std::string_view sql);

// A select taken apart so that a further condition can be added to it: the text before its ORDER
// BY, where its WHERE condition begins in that text, and the terms it orders by as written. None
// for a statement that does not end in an ORDER BY, or that groups, joins selects or limits its
// rows. Only clauses outside parentheses count.
struct OrderedSelect {
    std::string head;
    std::size_t conditionAt = std::string::npos;  // npos: the select has no WHERE clause
    std::vector<std::string> order;
};
std::optional<OrderedSelect> splitOrderedSelect(std::string_view sql);

// "project.db" → "project", "C:\DATA\ACLS.DB" → "ACLS".
std::string bareTableName(std::string_view engineName);

bool sameName(std::string_view a, std::string_view b);

// The column of an index condition "[WHERE] [(]column IS NOT NULL[)]" (as either backend gives
// it back); "" for any other condition.
std::string notNullColumnOf(std::string_view condition);
