#pragma once
// A select read a page at a time. Its rows come in the order of keys that tell every row apart:
// the first page is the first rows, each further page the rows after the last one read, found
// by their keys. Each page is a statement of its own, read whole: no statement stays open
// between pages, and a list of years is read only as far as it is looked at.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/db/FieldValue.h"
#include "platform/db/SqlText.h"

struct OrderKey {
    std::string expression;   // as the select orders by it: "Orvella.enddate"
    std::string column;       // the result column that holds its value: "ENDDATE"
    bool nullable = true;     // whether a row may hold null there
    bool descending = false;  // the select orders by it "desc": the greatest value first
};

class KeyedPages {
public:
    // The select ends in an ORDER BY that names the first keys' expressions, in order; the keys
    // after them order what it leaves tied. Raises EDatabaseError for any other select.
    KeyedPages(const std::string& select, std::vector<OrderKey> keys);

    const std::vector<OrderKey>& keys() const { return keys_; }

    // The statement of the page after the row whose keys hold these values (none: the first
    // page), of at most limit rows (0: every row after it). Its parameters follow those given
    // in names and values. nullsFirst: whether the backend's ascending order puts null before
    // every value (its descending order then puts it after them).
    std::string page(const std::vector<FieldValue>& after, bool nullsFirst, std::size_t limit,
                     std::vector<std::string>& names, std::vector<FieldValue>& values) const;

private:
    OrderedSelect select_;
    std::vector<OrderKey> keys_;
};
