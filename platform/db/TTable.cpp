/*
 * Builds the select a table dataset reads through: "select * from" the table, an equality
 * condition for a parsed filter and one for each master field, then an order by of the current
 * index. Each condition binds a named parameter c0, c1, ..., so values never enter the SQL text.
 * The index, filter and master setters reopen an active dataset. The master link compares the
 * master's current values with those of the last selection and reopens when they differ, and new
 * records take the master's values in their detail fields.
 */
#include "platform/db/TTable.h"

#include <cctype>

#include "platform/db/Exception.h"
#include "platform/db/NamedStatement.h"
#include "platform/db/SqlText.h"
#include "platform/db/TDatabase.h"

namespace {

// Splits at ';' without trimming. "A;B" gives A and B, "A;;B" gives an empty middle name, a
// trailing ';' adds nothing, and "" gives no names.
std::vector<std::string> splitNames(const std::string& names) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < names.size()) {
        std::size_t end = std::min(names.find(';', start), names.size());
        out.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// "FIELD=number" with blanks allowed around '=': the record filters the programs set.
bool parseFilter(const std::string& filter, std::string& field, long long& value) {
    std::size_t i = 0, n = filter.size();
    auto blanks = [&] {
        while (i < n && filter[i] == ' ') ++i;
    };
    blanks();
    std::size_t start = i;
    while (i < n && (std::isalnum(static_cast<unsigned char>(filter[i])) || filter[i] == '_')) ++i;
    // The field must start with a letter or an underscore, so "2x=1" and "=5" are refused.
    if (i == start || std::isdigit(static_cast<unsigned char>(filter[start]))) return false;
    field = filter.substr(start, i - start);
    blanks();
    if (i >= n || filter[i++] != '=') return false;
    blanks();
    start = i;
    if (i < n && filter[i] == '-') ++i;
    std::size_t digits = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(filter[i]))) ++i;
    // Allowing at most 18 digits keeps stoll within long long: "ID = -42" passes, and a 19-digit
    // value is refused.
    if (i == digits || i - digits > 18) return false;
    value = std::stoll(filter.substr(start, i - start));
    blanks();
    // Trailing blanks are allowed; anything else after the number refuses the filter.
    return i == n;
}

}  // namespace

// The link needs its table to call masterValues and reopen.
TTable::TTable() { master_.owner = this; }

TTable::~TTable() {
    // Unregisters the link so the source no longer holds a link into this table.
    if (master_.source) master_.source->removeLink(master_);
}

void TTable::IndexName(std::string name) {
    indexName_ = std::move(name);
    // IndexName and IndexFieldNames exclude each other: setting one clears the other.
    indexFieldNames_.clear();
    refreshIfOpen();
}

void TTable::IndexFieldNames(std::string names) {
    indexFieldNames_ = std::move(names);
    indexName_.clear();
    refreshIfOpen();
}

void TTable::Filter(std::string text) {
    filter_ = std::move(text);
    // A new filter text changes the rows only while filtering is on.
    if (filtered_) refreshIfOpen();
}

void TTable::Filtered(bool on) {
    if (filtered_ == on) return;
    filtered_ = on;
    refreshIfOpen();
}

void TTable::MasterSource(TDataSource* source) {
    if (master_.source) master_.source->removeLink(master_);
    master_.source = source;
    // Forgets the master values of the last selection; if the dataset is active, the reopen below
    // records the new ones.
    master_.seen.clear();
    if (source) source->addLink(master_);
    refreshIfOpen();
}

void TTable::refreshIfOpen() {
    if (Active()) reopen();
}

bool TTable::CanModify() const { return !readOnly_ && TDataSet::CanModify(); }

std::string TTable::updateTable() const { return bareTableName(tableName_); }

TableIndex TTable::currentIndex() {
    TableIndex order;
    if (!indexFieldNames_.empty()) {
        order.columns = splitNames(indexFieldNames_);
        return order;
    }
    std::string table = updateTable();
    if (indexName_.empty()) {
        // Without an index name, the rows are ordered by the key columns the database reports for
        // the table.
        order.columns = Database().keyColumns(table);
        return order;
    }
    for (auto& index : Database().indexes(table))
        if (sameName(index.name, indexName_)) return index;
    // An index name the database does not list for the table raises.
    DatabaseError("Index '" + indexName_ + "' not found in table " + tableName_);
}

std::vector<std::string> TTable::detailFields() {
    auto masters = splitNames(masterFields_);
    auto order = currentIndex().columns;
    // The detail fields are the leading columns of the current index, one per master field. With
    // MasterFields "A;B" and an index (X,Y,Z), X pairs with A and Y with B; an index with fewer
    // columns than master fields raises.
    if (order.size() < masters.size())
        DatabaseError("Table " + tableName_ + " has no index for its master fields " + masterFields_);
    order.resize(masters.size());
    return order;
}

std::vector<FieldValue> TTable::masterValues() {
    auto names = splitNames(masterFields_);
    TDataSet* master = master_.source ? master_.source->DataSet() : nullptr;
    std::vector<FieldValue> values(names.size());
    // With no master, or an inactive or empty one, the values keep their default-constructed
    // state.
    if (master && master->Active() && !master->IsEmpty())
        for (std::size_t i = 0; i < names.size(); ++i) values[i] = master->FieldByName(names[i]).Value();
    return values;
}

TDataSet::Select TTable::selectStatement() {
    if (tableName_.empty()) DatabaseError("No table name given");
    Select select{"select * from " + updateTable(), {}, {}};
    const char* glue = " where ";
    // Each condition binds a fresh parameter named after its position: a filter "ID=5" plus one
    // master field X gives " where ID = :c0 and X = :c1".
    auto condition = [&](const std::string& field, FieldValue value) {
        std::string name = "c" + std::to_string(select.names.size());
        select.sql += glue + field + " = :" + name;
        glue = " and ";
        select.names.push_back(name);
        select.values.push_back(std::move(value));
    };
    if (filtered_ && !filter_.empty()) {
        std::string field;
        long long value = 0;
        if (!parseFilter(filter_, field, value)) DatabaseError("Filter not supported: " + filter_);
        condition(field, FieldValue(value));
    }
    if (master_.source && !masterFields_.empty()) {
        auto fields = detailFields();
        auto values = masterValues();
        // Records the master values this selection used; MasterLink::dataEvent compares against
        // them later.
        master_.seen = values;
        for (std::size_t i = 0; i < fields.size(); ++i) condition(fields[i], values[i]);
    }
    // The order by follows even when no condition was added; an index with no columns adds
    // nothing.
    glue = " order by ";
    TableIndex order = currentIndex();
    for (const auto& field : order.columns) {
        // A case-insensitive index is ordered by the expression the connection supplies for each
        // column.
        select.sql += glue + (order.caseInsensitive ? Database().connection().caseInsensitiveOrder(field) : field);
        glue = ", ";
    }
    return select;
}

void TTable::initNewRecord() {
    // Only a detail table presets values; each detail field takes the master's current value.
    if (!master_.source || masterFields_.empty()) return;
    auto fields = detailFields();
    auto values = masterValues();
    for (std::size_t i = 0; i < fields.size(); ++i) FieldByName(fields[i]).Value(values[i]);
}

void TTable::EmptyTable() {
    executeNamed(Database().connection(), "delete from " + updateTable(), {}, {});
    // Deletes through the connection directly, then refreshes an open dataset so it stops showing
    // the removed rows.
    if (Active()) Refresh();
}

void TTable::MasterLink::dataEvent(TDataEvent event) {
    // State changes and record moves are ignored. Any other event reopens the detail only when the
    // master's field values differ from those of the last selection.
    if (event == deUpdateState || event == deRecordChange || !owner->Active() || owner->masterFields_.empty()) return;
    if (owner->masterValues() != seen) owner->reopen();
}
