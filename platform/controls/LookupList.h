#pragma once
// The rows a lookup control offers: for every row of the list dataset its key values and the
// text it shows, read once and kept until loaded again.
#include <string>
#include <vector>

#include "platform/db/TDataSet.h"

class LookupList {
public:
    // Reads the rows of the list dataset (none or closed: no rows).
    void load(TDataSet* list, const std::vector<std::string>& keyFields, const std::string& textField);

    int count() const { return static_cast<int>(texts_.size()); }
    const std::string& text(int row) const { return texts_.at(static_cast<std::size_t>(row)); }
    const std::vector<FieldValue>& keys(int row) const { return keys_.at(static_cast<std::size_t>(row)); }
    // The first row with these keys, -1 when none has them (or a key is null). Keys compare as
    // their text, so that an integer column matches an integer read as text.
    int indexOf(const std::vector<FieldValue>& keys) const;

private:
    std::vector<std::vector<FieldValue>> keys_;
    std::vector<std::string> texts_;
};
