/*
 * Reads a list dataset into two parallel vectors, one entry per buffered row: the key values and
 * the display text. A row is then found by comparing its keys.
 */
#include "platform/controls/LookupList.h"

void LookupList::load(TDataSet* list, const std::vector<std::string>& keyFields, const std::string& textField) {
    keys_.clear();
    texts_.clear();
    if (!list || !list->Active()) return;
    // Every row is fetched before the loop, because the loop reads the rows by buffer index.
    list->FetchAll();
    std::vector<TField*> keys;
    for (const std::string& name : keyFields) keys.push_back(list->FindField(name));
    TField* text = list->FindField(textField);
    for (int i = 0; i < list->BufferCount(); ++i) {
        std::vector<FieldValue>& row = keys_.emplace_back();
        // A key field or text field the dataset lacks gives null values or empty texts instead of
        // failing.
        for (TField* key : keys) row.push_back(key ? key->ValueAt(i) : FieldValue());
        texts_.push_back(text ? text->TextAt(i) : std::string());
    }
}

int LookupList::indexOf(const std::vector<FieldValue>& keys) const {
    // Any null key means no match, before any row is compared.
    for (const FieldValue& key : keys)
        if (key.isNull()) return -1;
    for (std::size_t row = 0; row < keys_.size(); ++row) {
        bool same = keys_[row].size() == keys.size();
        for (std::size_t k = 0; same && k < keys.size(); ++k) same = keys_[row][k].toSqlText() == keys[k].toSqlText();
        if (same) return static_cast<int>(row);
    }
    return -1;
}
