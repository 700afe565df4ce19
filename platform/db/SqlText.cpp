/*
 * Reads statement text with a small scanner. skipOpaque measures a literal, quoted name or comment
 * so that every routine here passes it through unread. tokenize builds on skipOpaque to give
 * lower-cased words and single marks, each with its parenthesis depth. rewriteParams works on the
 * raw text, while singleTableOf and splitOrderedSelect look only at tokens at depth 0, so
 * subqueries do not count. sameName is the case-blind comparison used for parameter names and by
 * the callers.
 */
#include "platform/db/SqlText.h"

#include <cctype>
#include <optional>
#include <regex>

namespace {

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Length of the literal, quoted name or comment starting at `pos`, or 0.
std::size_t skipOpaque(std::string_view sql, std::size_t pos) {
    char c = sql[pos];
    if (c == '\'' || c == '"') {
        std::size_t i = pos + 1;
        while (i < sql.size()) {
            if (sql[i] == c) {
                if (i + 1 < sql.size() && sql[i + 1] == c) {  // a doubled quote stays inside
                    i += 2;
                    continue;
                }
                return i + 1 - pos;
            }
            ++i;
        }
        // An unclosed quote takes the rest of the statement, so nothing after it is read as code.
        return sql.size() - pos;
    }
    if (c == '-' && pos + 1 < sql.size() && sql[pos + 1] == '-') {
        std::size_t end = sql.find('\n', pos);
        // The comment stops before the newline, which is then skipped as space.
        return (end == std::string_view::npos ? sql.size() : end) - pos;
    }
    if (c == '/' && pos + 1 < sql.size() && sql[pos + 1] == '*') {
        std::size_t end = sql.find("*/", pos + 2);
        // An unclosed block comment also runs to the end of the text.
        return (end == std::string_view::npos ? sql.size() : end + 2) - pos;
    }
    return 0;
}

// Words and single punctuation marks of a statement outside literals and comments, with
// their parenthesis depth.
struct Token {
    std::string text;  // words in lower case
    int depth;
    std::size_t at;  // where it begins in the statement
};

std::vector<Token> tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    int depth = 0;
    for (std::size_t i = 0; i < sql.size();) {
        if (std::size_t n = skipOpaque(sql, i)) {
            // Opaque text is kept as written and not lower-cased, so a quoted name token begins
            // with its quote.
            tokens.push_back({std::string(sql.substr(i, n)), depth, i});
            i += n;
        } else if (isNameChar(sql[i])) {
            std::size_t j = i;
            std::string word;
            // A dot joins the parts, so "s.tab" is one word; digits count too, so numbers become
            // words.
            while (j < sql.size() && (isNameChar(sql[j]) || sql[j] == '.'))
                word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[j++])));
            tokens.push_back({word, depth, i});
            i = j;
        } else if (std::isspace(static_cast<unsigned char>(sql[i]))) {
            ++i;
        } else {
            // A ')' takes the depth of its '(' because the depth drops before it is recorded, and
            // a '(' is recorded before the depth rises. For "f(a)", f, ( and ) are at 0 and a is
            // at 1.
            if (sql[i] == ')') --depth;
            tokens.push_back({std::string(1, sql[i]), depth, i});
            if (sql[i] == '(') ++depth;
            ++i;
        }
    }
    return tokens;
}

}  // namespace

PositionalSql rewriteParams(std::string_view sql, char mark) {
    PositionalSql out;
    for (std::size_t i = 0; i < sql.size();) {
        if (std::size_t n = skipOpaque(sql, i)) {
            out.text.append(sql.substr(i, n));
            i += n;
            continue;
        }
        char c = sql[i];
        // A "::" cast such as "x::int" is copied whole, so its second colon never starts a
        // parameter.
        if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            out.text += "::";
            i += 2;
            continue;
        }
        if (c == ':' && i + 1 < sql.size() && isNameStart(sql[i + 1])) {
            std::size_t j = i + 1;
            while (j < sql.size() && isNameChar(sql[j])) ++j;
            std::string name(sql.substr(i + 1, j - i - 1));
            std::size_t index = 0;
            while (index < out.names.size() && !sameName(out.names[index], name)) ++index;
            if (index == out.names.size()) out.names.push_back(name);
            out.text += mark;
            out.text += std::to_string(index + 1);
            i = j;
            continue;
        }
        if (isNameChar(c)) {  // a whole word, so that "a:b" inside a name is not split
            std::size_t j = i;
            while (j < sql.size() && isNameChar(sql[j])) ++j;
            out.text.append(sql.substr(i, j - i));
            i = j;
            continue;
        }
        out.text += c;
        ++i;
    }
    return out;
}

std::string singleTableOf(std::string_view sql) {
    auto tokens = tokenize(sql);
    if (tokens.empty() || tokens[0].text != "select") return {};
    std::size_t from = 0;
    while (from < tokens.size() && !(tokens[from].depth == 0 && tokens[from].text == "from")) ++from;
    // The token after FROM must begin like a name, so a subquery or a quoted name gives "".
    if (from + 1 >= tokens.size() || !isNameStart(tokens[from + 1].text[0])) return {};
    for (std::size_t i = from + 2; i < tokens.size(); ++i) {
        const auto& t = tokens[i];
        if (t.depth != 0) continue;
        // A comma or JOIN counts only before the first of these clauses.
        if (t.text == "where" || t.text == "order" || t.text == "group" || t.text == "having") break;
        if (t.text == "," || t.text == "join" || t.text == "union") return {};
    }
    // A set operator anywhere at depth 0, even after WHERE, means more than one select.
    for (const auto& t : tokens)
        if (t.depth == 0 && (t.text == "union" || t.text == "intersect" || t.text == "except")) return {};
    return tokens[from + 1].text;  // in lower case: names match without regard to case
}

std::optional<OrderedSelect> splitOrderedSelect(std::string_view sql) {
    const auto tokens = tokenize(sql);
    if (tokens.empty() || tokens[0].text != "select") return std::nullopt;
    OrderedSelect out;
    std::size_t where = 0, order = 0;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.depth != 0) continue;
        // Only a WHERE before the ORDER BY is taken.
        if (t.text == "where" && !order) where = i;
        if (t.text == "order" && i + 1 < tokens.size() && tokens[i + 1].text == "by") order = i;
        // clauses a further condition could not simply be added before
        if (t.text == "group" || t.text == "having" || t.text == "union" || t.text == "intersect" ||
            t.text == "except" || t.text == "limit" || t.text == "offset" || t.text == "fetch" || t.text == "for")
            return std::nullopt;
    }
    if (!order) return std::nullopt;
    const std::size_t end = order + 2;
    // The loop runs one past the last token so that the final term is closed at the end of the
    // text. Terms split at depth-0 commas and are cut from the raw text, so their case and quoting
    // stay. For "select a from t where x order by b desc, c", order becomes {"b desc", "c"}.
    for (std::size_t i = end, from = end; i <= tokens.size(); ++i) {
        if (i < tokens.size() && !(tokens[i].depth == 0 && tokens[i].text == ",")) continue;
        // Covers "order by" with nothing after it, or "b,,c".
        if (i == from) return std::nullopt;  // an empty term
        const std::size_t stop = i < tokens.size() ? tokens[i].at : sql.size();
        std::string_view term = sql.substr(tokens[from].at, stop - tokens[from].at);
        while (!term.empty() && std::isspace(static_cast<unsigned char>(term.back()))) term.remove_suffix(1);
        out.order.emplace_back(term);
        from = i + 1;
    }
    // The head ends before ORDER, with trailing space trimmed.
    std::string_view head = sql.substr(0, tokens[order].at);
    while (!head.empty() && std::isspace(static_cast<unsigned char>(head.back()))) head.remove_suffix(1);
    out.head = std::string(head);
    // Five is the length of "where", so conditionAt points just past the keyword. That offset lies
    // in the text the head shares.
    if (where) out.conditionAt = tokens[where].at + 5;
    return out;
}

std::string bareTableName(std::string_view engineName) {
    // Drops the folder by the last slash of either kind, then the last extension: "a.b.db" gives
    // "a.b". A name without a dot stays whole.
    std::size_t slash = engineName.find_last_of("\\/");
    if (slash != std::string_view::npos) engineName.remove_prefix(slash + 1);
    std::size_t dot = engineName.rfind('.');
    if (dot != std::string_view::npos) engineName = engineName.substr(0, dot);
    return std::string(engineName);
}

bool sameName(std::string_view a, std::string_view b) {
    // Compares byte by byte after tolower; names of different lengths never match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string notNullColumnOf(std::string_view condition) {
    // Built once and matched without regard to case. Because \w+ is used, only a plain name,
    // quoted or not, is found: "WHERE (\"Due\" IS NOT NULL)" gives "Due".
    static const std::regex form(R"re(^\s*(?:where\s+)?\(*\s*"?(\w+)"?\s+is\s+not\s+null\s*\)*\s*$)re",
                                 std::regex::icase);
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(condition.begin(), condition.end(), match, form)) return {};
    return match[1].str();
}
