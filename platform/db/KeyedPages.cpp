#include "platform/db/KeyedPages.h"

#include <algorithm>
#include <cctype>

#include "platform/db/Exception.h"

namespace {

// A term as written, compared without regard to case and spacing.
std::string folded(const std::string& term) {
    std::string out;
    for (char c : term)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The condition "the row comes after these key values", key by key: a row is after when its
// first key is greater (less, ordered descending), or equal and the rest of it after.
class AfterCondition {
public:
    AfterCondition(const std::vector<OrderKey>& keys, const std::vector<FieldValue>& after, bool nullsFirst,
                   std::vector<std::string>& names, std::vector<FieldValue>& values)
        : keys_(keys), after_(after), nullsFirst_(nullsFirst), names_(names), values_(values) {}

    std::string text() {
        std::string condition = from(0);
        // The first key as a range of its own, so that an index on it is entered where the page begins.
        const OrderKey& first = keys_[0];
        if (!after_[0].isNull() && (nullsFirst(0) || !first.nullable))
            condition =
                first.expression + (first.descending ? " <= " : " >= ") + parameter(0) + " and (" + condition + ")";
        return condition;
    }

private:
    // Whether null comes before every value in the order of the k-th key.
    bool nullsFirst(std::size_t k) const { return nullsFirst_ != keys_[k].descending; }

    std::string from(std::size_t k) {
        const OrderKey& key = keys_[k];
        const bool null = after_[k].isNull();
        std::string greater;
        if (!null)
            greater = key.expression + (key.descending ? " < " : " > ") + parameter(k);
        else if (nullsFirst(k))
            greater = key.expression + " is not null";
        if (!null && !nullsFirst(k) && key.nullable) greater = "(" + greater + " or " + key.expression + " is null)";
        if (k + 1 == keys_.size()) return greater.empty() ? "1 = 0" : greater;
        const std::string same = key.expression + (null ? " is null" : " = " + parameter(k));
        const std::string rest = same + " and (" + from(k + 1) + ")";
        return greater.empty() ? rest : greater + " or (" + rest + ")";
    }

    // The parameter that holds the k-th key's value, named once.
    std::string parameter(std::size_t k) {
        const std::string name = "pageKey" + std::to_string(k);
        if (std::find(names_.begin(), names_.end(), name) == names_.end()) {
            names_.push_back(name);
            values_.push_back(after_[k]);
        }
        return ":" + name;
    }

    const std::vector<OrderKey>& keys_;
    const std::vector<FieldValue>& after_;
    bool nullsFirst_;
    std::vector<std::string>& names_;
    std::vector<FieldValue>& values_;
};

// The key as its select's ORDER BY names it.
std::string term(const OrderKey& key) { return key.descending ? key.expression + " desc" : key.expression; }

}  // namespace

KeyedPages::KeyedPages(const std::string& select, std::vector<OrderKey> keys) : keys_(std::move(keys)) {
    auto parts = splitOrderedSelect(select);
    if (!parts || keys_.empty() || parts->order.size() > keys_.size())
        DatabaseError("A statement read in pages ends in the order of its keys");
    for (std::size_t i = 0; i < parts->order.size(); ++i)
        if (folded(parts->order[i]) != folded(term(keys_[i])))
            DatabaseError("A statement read in pages orders by its keys: '" + parts->order[i] + "' is not '" +
                          term(keys_[i]) + "'");
    select_ = std::move(*parts);
}

std::string KeyedPages::page(const std::vector<FieldValue>& after, bool nullsFirst, std::size_t limit,
                             std::vector<std::string>& names, std::vector<FieldValue>& values) const {
    std::string sql = select_.head;
    if (!after.empty()) {
        const std::string condition = AfterCondition(keys_, after, nullsFirst, names, values).text();
        if (select_.conditionAt == std::string::npos)
            sql += " where " + condition;
        else
            sql = sql.substr(0, select_.conditionAt) + " (" + sql.substr(select_.conditionAt) + ") and (" + condition +
                  ")";
    }
    const char* glue = " order by ";
    for (const OrderKey& key : keys_) {
        sql += glue + term(key);
        glue = ", ";
    }
    if (limit > 0) {
        sql += " limit :pageRows";
        names.push_back("pageRows");
        values.emplace_back(static_cast<long long>(limit));
    }
    return sql;
}
