/*
 * Compares a stored value with a wanted one. Numbers are compared as doubles, so an integer 5
 * equals a real 5.0; other values are compared by their SQL text.
 */
#include "platform/db/ValueCompare.h"

#include "platform/db/SqlText.h"

namespace {
bool number(const FieldValue& v, double& out) {
    if (auto i = v.integer()) return out = static_cast<double>(*i), true;
    if (auto d = v.real()) return out = *d, true;
    return false;
}
}  // namespace

bool valuesMatch(const FieldValue& stored, const FieldValue& wanted, bool caseInsensitive, bool partial) {
    if (stored.isNull() || wanted.isNull()) return stored.isNull() && wanted.isNull();
    double a, b;
    if (number(stored, a) && number(wanted, b)) return a == b;
    std::string s = stored.toSqlText(), w = wanted.toSqlText();
    // A partial match compares only the stored text's first w.size() bytes: stored "ABCD" matches
    // wanted "AB", but a stored text shorter than the wanted one never matches.
    if (partial && s.size() > w.size()) s.resize(w.size());
    return caseInsensitive ? sameName(s, w) : s == w;
}
