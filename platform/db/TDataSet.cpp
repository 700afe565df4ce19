/*
 * Reads a select's rows into the packed buffer rows_ and lets callers move, edit, insert and
 * delete over them, writing each change back to one update table. The rows come either from one
 * cursor, read row by row or all at once, or from keyed pages (KeyedPages) that each start after
 * the last key read. cur_ indexes rows_. state_ is browse, edit or insert, and edit_ holds the
 * record being changed. Open() must come first. Moves, refreshes and new inserts first settle a
 * pending edit through CheckBrowseMode(). Attached data sources hear of changes through notify(),
 * and handlers through fire().
 */
#include "platform/db/TDataSet.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/db/Exception.h"
#include "platform/db/NamedStatement.h"
#include "platform/db/SqlText.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "platform/db/ValueCompare.h"

namespace {

// Passed as wanted to mean every row. readPage() turns it into a page limit of 0, after which the
// pages count as exhausted.
constexpr std::size_t kAllRecords = std::numeric_limits<std::size_t>::max();
// A first page fills a screen many times over; the later ones grow with what was read, up to
// what the slowest backend reads in a moment.
constexpr std::size_t kFirstPage = 1000, kLargestPage = 50000;

}  // namespace

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
    // Tells every attached source and the database that this dataset goes.
    for (TDataSource* source : sources_) source->dataSetGone();
    if (database_) database_->detach(*this);
}

void TDataSet::fire(const TDataSetNotifyEvent& event, TDataSet& self) {
    if (event) event(self);
}

void TDataSet::notify(TDataEvent event) {
    if (disabled_ > 0 || sources_.empty()) return;
    // Iterates over a copy, so a source that attaches or detaches in its handler does not disturb
    // the loop.
    for (TDataSource* source : std::vector<TDataSource*>(sources_)) source->dataEvent(event);
}

void TDataSet::EnableControls() {
    // Only the call that brings the count back to zero sends the one deDataSetChange; a call while
    // the count is zero does nothing.
    if (disabled_ > 0 && --disabled_ == 0) notify(deDataSetChange);
}

void TDataSet::attach(TDataSource& source) {
    // A source attached twice is kept once.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void TDataSet::detach(TDataSource& source) { std::erase(sources_, &source); }

// ---- connection and opening

void TDataSet::DatabaseName(std::string name) {
    if (Active()) DatabaseError("Cannot change the database of an open dataset");
    if (database_) database_->detach(*this);
    database_ = nullptr;
    databaseName_ = std::move(name);
}

TDatabase& TDataSet::Database() {
    if (!database_) {
        // Resolved by name through the session on first use and attached, so that
        // databaseClosing() reaches this dataset.
        database_ = &Session().findDatabase(databaseName_);
        database_->attach(*this);
    }
    return *database_;
}

void TDataSet::databaseClosing() {
    Close();
    // Forgotten, so the next Database() looks the name up again.
    database_ = nullptr;
}

void TDataSet::checkActive() const {
    if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::Open() {
    // The state becomes dsBrowse only after openCursor() succeeded, so a failing select leaves the
    // dataset closed.
    if (Active()) return;
    fire(BeforeOpen, *this);
    openCursor();
    state_ = dsBrowse;
    notify(deDataSetChange);
    fire(AfterOpen, *this);
    if (!rows_.empty()) fire(AfterScroll, *this);
}

void TDataSet::openCursor() {
    Select select = selectStatement();
    cursor_.reset();
    pages_.reset();
    exhausted_ = true;
    rows_.clear();
    cur_ = 0;
    writable_.clear();
    columns_.clear();
    keyColumns_.clear();
    pageEnd_.clear();
    bufferedKeys_.clear();
    // Serials keep growing across reopens. First() compares row 0's serial with firstSerial_ to
    // tell whether a unidirectional dataset still holds its first record.
    firstSerial_ = nextSerial_;
    bool any = false;
    // Keyed pages are used only when the select names order keys and the dataset may move back.
    if (!select.keys.empty() && !uniDirectional()) {
        pages_ = std::make_unique<KeyedPages>(select.sql, std::move(select.keys));
        pageSelect_ = std::move(select);
        exhausted_ = false;
        // With nothing buffered yet, the limit is max(1, clamp(0, 1000, 50000)) = 1000 rows.
        any = readPage(1);
    } else {
        cursor_ = executeNamed(Database().connection(), select.sql, select.names, select.values);
        columns_ = cursor_->columns();
        exhausted_ = false;
        any = fetchOne();
        // A cursor still reading may hold a read transaction (SQLite's snapshot): a window
        // waiting for its user with one open would have its own later writes fail once other
        // programs wrote. There, only a unidirectional dataset, read through while nobody
        // waits, reads as it goes; pages hold nothing open between them.
        if (!uniDirectional() && Database().connection().unreadRowsHoldSnapshot()) fetchAll();
    }
    eof_ = !any;
    bof_ = true;
    // Fields are bound only once columns_ is known and a first row may give an expression its
    // type.
    bindFields();
}

bool TDataSet::fetchOne() {
    if (exhausted_) return false;
    // The values go packed from the statement into the buffer, through bytes that are kept for
    // the next row.
    if (!cursor_->fetchRow(fetched_)) {
        exhausted_ = true;
        return false;
    }
    // A unidirectional dataset keeps at most one row, so Next() finds the new row at index 0.
    if (uniDirectional() && !rows_.empty())  // keeps nothing behind: the one record is replaced
        rows_.replace(0, nextSerial_++, fetched_);
    else
        rows_.append(nextSerial_++, fetched_);
    return true;
}

bool TDataSet::fetchMore(std::size_t wanted) {
    // Returns whether any new row came into the buffer, not how many.
    if (pages_) return !exhausted_ && readPage(wanted);
    bool any = false;
    for (std::size_t i = 0; i < wanted && fetchOne(); ++i) any = true;
    return any;
}

bool TDataSet::readPage(std::size_t wanted) {
    const std::size_t limit =
        wanted == kAllRecords ? 0 : std::max(wanted, std::clamp(rows_.size(), kFirstPage, kLargestPage));
    Connection& connection = Database().connection();
    // page() gets copies, so pageSelect_ keeps the select's own names and values for every later
    // page.
    std::vector<std::string> names = pageSelect_.names;
    std::vector<FieldValue> values = pageSelect_.values;
    const std::string sql = pages_->page(pageEnd_, connection.nullsSortFirst(), limit, names, values);
    const auto page = executeNamed(connection, sql, names, values);
    // Column positions of the order keys are found on the first page only. A key column absent
    // from the result raises.
    if (columns_.empty()) {
        columns_ = page->columns();
        for (const OrderKey& key : pages_->keys()) {
            auto it = std::find_if(columns_.begin(), columns_.end(),
                                   [&](const ColumnInfo& c) { return sameName(c.name, key.column); });
            if (it == columns_.end()) DatabaseError("Field '" + key.column + "' not found");
            keyColumns_.push_back(static_cast<std::size_t>(it - columns_.begin()));
        }
    }
    std::size_t read = 0;
    bool any = false;
    for (; page->fetchRow(fetched_); ++read) {
        // pageEnd_ ends as the keys of the last row fetched, skipped rows included, so the next
        // page starts after it.
        pageEnd_.clear();
        for (std::size_t column : keyColumns_) pageEnd_.push_back(packed::at(fetched_.data(), column));
        // Rows the buffer already holds through UpdateBuffer() or InsertBuffers() are not added a
        // second time.
        if (!bufferedKeys_.empty() && bufferedKeys_.count(pageKeysOf(pageEnd_))) continue;
        rows_.append(nextSerial_++, fetched_);
        any = true;
    }
    // The page ends here: the statement goes before the caller goes on.
    exhausted_ = limit == 0 || read < limit;
    // Only records the buffer holds already: the next page, as a caller wants records.
    if (!any && !exhausted_) return readPage(wanted);
    return any;
}

void TDataSet::noteBuffered(const std::vector<FieldValue>& record) {
    // Once the pages are exhausted no later page can meet the record, so nothing is kept.
    if (!pages_ || exhausted_) return;
    std::vector<FieldValue> keys;
    for (std::size_t column : keyColumns_) keys.push_back(record[column]);
    bufferedKeys_.insert(pageKeysOf(keys));
}

std::string TDataSet::pageKeysOf(const std::vector<FieldValue>& keys) const {
    packed::Writer packedKeys;
    packedKeys.values(keys);
    // The packed bytes serve as the set key, so equal key values give equal strings.
    return std::string(reinterpret_cast<const char*>(packedKeys.data()), packedKeys.size());
}

void TDataSet::FetchRecords(int count) {
    checkActive();
    if (uniDirectional()) return;
    // Stops at count buffered rows or when a read brings nothing new.
    while (static_cast<int>(rows_.size()) < count && fetchMore(static_cast<std::size_t>(count) - rows_.size())) {
    }
}

void TDataSet::fetchAll() {
    while (fetchMore(kAllRecords)) {
    }
}

void TDataSet::bindFields() {
    // an expression's type is what its first value is
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].type == ftUnknown) {
            const FieldValue v = rows_.empty() ? FieldValue() : rows_.at(0, i);
            // A column typed unknown with no rows gets a null value and so becomes ftString.
            columns_[i].type = v.integer() ? ftInteger : v.real() ? ftFloat : v.timestamp() ? ftDateTime : ftString;
        }
    // Persistent fields are bound to result columns by name. A data field whose column is absent
    // closes the dataset and raises.
    if (persistentFields_) {
        for (auto& field : fields_) {
            if (field->FieldKind() != fkData) continue;
            auto it = std::find_if(columns_.begin(), columns_.end(),
                                   [&](const ColumnInfo& c) { return sameName(c.name, field->FieldName()); });
            if (it == columns_.end()) {
                Close();
                DatabaseError("Field '" + field->FieldName() + "' not found");
            }
            // The column's size where the backend tells it: the column holds no more than that.
            field->bindColumn(static_cast<int>(it - columns_.begin()), field->DataType(),
                              it->size > 0 ? it->size : field->Size());
        }
        return;
    }
    // Fields made from the columns live on while the columns stay the same, so that a
    // reference taken before a refresh stays good.
    std::vector<std::string> names;
    for (const auto& c : columns_) {
        std::string name = c.name;
        // Repeated names get a suffix counted from 1, case-insensitively: id, ID, id become id,
        // ID_1, id_2.
        for (int n = 1; std::any_of(names.begin(), names.end(), [&](auto& x) { return sameName(x, name); }); ++n)
            name = c.name + "_" + std::to_string(n);
        names.push_back(name);
    }
    bool same = fields_.size() == names.size();
    // Compared exactly, so a change of case alone rebuilds the fields.
    for (std::size_t i = 0; same && i < names.size(); ++i) same = fields_[i]->FieldName() == names[i];
    if (!same) {
        fields_.clear();
        for (std::size_t i = 0; i < columns_.size(); ++i)
            fields_.push_back(std::make_unique<TField>(*this, names[i], columns_[i].type, columns_[i].size, fkData));
    }
    for (std::size_t i = 0; i < columns_.size(); ++i)
        fields_[i]->bindColumn(static_cast<int>(i), columns_[i].type, columns_[i].size);
}

void TDataSet::Close() {
    if (!Active()) return;
    fire(BeforeClose, *this);
    state_ = dsInactive;
    modified_ = false;
    // columns_ and fields_ stay, so fields made from columns survive a reopen with the same
    // columns.
    cursor_.reset();
    pages_.reset();
    rows_.clear();
    eof_ = bof_ = true;
    notify(deDataSetChange);
    fire(AfterClose, *this);
}

// Runs the select again; a dataset whose select fails is closed.
void TDataSet::requery() {
    // A pending edit is posted, or dropped if unchanged, before the rows go.
    CheckBrowseMode();
    try {
        openCursor();
    } catch (...) {
        Close();
        throw;
    }
}

void TDataSet::reopen() {
    if (!Active()) return;
    requery();
    notify(deDataSetChange);
    if (!rows_.empty()) fire(AfterScroll, *this);
}

void TDataSet::Refresh() {
    checkActive();
    std::size_t at = cur_;
    requery();
    if (!uniDirectional()) {  // back to the same place, as far as the rows still reach
        // At 2500 with 1000 rows read again, fetchMore(1501) reads a page of 1501 rows. If the
        // table now has 2000 rows, cur_ becomes 1999.
        while (rows_.size() <= at && fetchMore(at + 1 - rows_.size())) {
        }
        if (!rows_.empty()) {
            cur_ = std::min(at, rows_.size() - 1);
            bof_ = cur_ == 0;
        }
    }
    notify(deDataSetChange);
}

// ---- the records as a grid shows them

void TDataSet::FetchAll() {
    checkActive();
    if (!uniDirectional()) fetchAll();
}

int TDataSet::BufferCount() const {
    if (!Active()) return 0;
    // An insert in progress counts as one more row, shown at insertAt_.
    return static_cast<int>(rows_.size()) + (state_ == dsInsert ? 1 : 0);
}

int TDataSet::BufferIndex() const {
    if (state_ == dsInsert) return static_cast<int>(insertAt_);
    return Active() && !rows_.empty() ? static_cast<int>(cur_) : -1;
}

FieldValue TDataSet::BufferValue(int index, int column) const {
    if (index < 0 || index >= BufferCount() || column < 0 || static_cast<std::size_t>(column) >= columns_.size())
        return {};
    auto at = static_cast<std::size_t>(index);
    if ((state_ == dsInsert && at == insertAt_) || (state_ == dsEdit && at == cur_))
        return edit_.values[static_cast<std::size_t>(column)];
    // Rows after the insert row sit one place lower in rows_. With insertAt_ 2, index 3 reads
    // rows_ row 2.
    if (state_ == dsInsert && at > insertAt_) --at;
    return rows_.at(at, static_cast<std::size_t>(column));
}

void TDataSet::GotoBufferIndex(int index) {
    checkActive();
    if (index == BufferIndex()) return;
    if (index < 0 || index >= BufferCount()) DatabaseError("Record not found");
    auto at = static_cast<std::size_t>(index);
    // An insert left unchanged is dropped, and the records after it move up.
    if (state_ == dsInsert && !modified_ && at > insertAt_) --at;
    CheckBrowseMode();
    fire(BeforeScroll, *this);
    cur_ = at;
    eof_ = bof_ = false;
    afterMove();
}

bool TDataSet::UpdateBuffer(const std::string& keyField, const FieldValue& key,
                            const std::vector<std::pair<std::string, FieldValue>>& values) {
    checkActive();
    const auto keyColumn = columnsOf(keyField).at(0);
    std::size_t at = 0;
    while (at < rows_.size() && !(rows_.at(at, keyColumn) == key)) ++at;
    if (at == rows_.size()) return false;
    std::vector<FieldValue> record = rows_.unpack(at);
    for (const auto& [name, value] : values) record[columnsOf(name).at(0)] = value;
    // Keeps the row's serial, so it still counts as the same record.
    rows_.replace(at, rows_.serial(at), record);
    noteBuffered(record);
    notify(deDataSetChange);
    return true;
}

void TDataSet::InsertBuffer(const std::vector<std::pair<std::string, FieldValue>>& values) { InsertBuffers({values}); }

void TDataSet::InsertBuffers(const std::vector<std::vector<std::pair<std::string, FieldValue>>>& records) {
    checkActive();
    checkBidirectional();
    CheckBrowseMode();
    if (records.empty()) return;
    std::vector<PackedRows::Record> added;
    added.reserve(records.size());
    // The records of a list name their fields alike: each name is looked up once.
    std::vector<std::pair<const std::string*, std::size_t>> named;
    // Names are cached by their position in a record. A record whose i-th name differs from the
    // cached one looks it up again.
    auto columnOf = [&](std::size_t i, const std::string& name) {
        if (i >= named.size()) named.resize(i + 1, {nullptr, 0});
        if (!named[i].first || *named[i].first != name) named[i] = {&name, columnsOf(name).at(0)};
        return named[i].second;
    };
    for (const auto& values : records) {
        // Fields a record does not name stay null.
        PackedRows::Record record{nextSerial_++, std::vector<FieldValue>(columns_.size())};
        for (std::size_t i = 0; i < values.size(); ++i) record.second[columnOf(i, values[i].first)] = values[i].second;
        noteBuffered(record.second);
        added.push_back(std::move(record));
    }
    fire(BeforeScroll, *this);
    // The new records go before all others, and the first of them becomes current.
    rows_.insert(0, added);
    cur_ = 0;
    bof_ = true;
    eof_ = false;
    notify(deDataSetChange);
    fire(AfterScroll, *this);
}

// ---- moving

bool TDataSet::IsEmpty() const { return rows_.empty() && state_ != dsInsert; }

void TDataSet::checkBidirectional() const {
    if (uniDirectional()) DatabaseError("Operation not allowed on a unidirectional dataset");
}

void TDataSet::afterMove() {
    notify(deDataSetScroll);
    fire(AfterScroll, *this);
}

void TDataSet::First() {
    checkActive();
    CheckBrowseMode();
    // A unidirectional dataset may go to First() only while it still holds the first record read;
    // otherwise this raises.
    if (uniDirectional() && !rows_.empty() && rows_.serial(0) != firstSerial_) checkBidirectional();
    fire(BeforeScroll, *this);
    cur_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    afterMove();
}

void TDataSet::Next() {
    checkActive();
    CheckBrowseMode();
    if (eof_) return;
    fire(BeforeScroll, *this);
    bof_ = false;
    const std::size_t read = rows_.size();
    // read is taken before fetching. A bidirectional dataset at 4 of 5 rows moves to the sixth. A
    // unidirectional one, whose fetch replaced row 0, gets min(1, 0) = 0.
    if (cur_ + 1 < read)
        ++cur_;
    else if (fetchMore(1))
        cur_ = std::min(read, rows_.size() - 1);  // the first record read
    else
        eof_ = true;
    afterMove();
}

void TDataSet::Prior() {
    checkActive();
    checkBidirectional();
    CheckBrowseMode();
    if (bof_) return;
    fire(BeforeScroll, *this);
    eof_ = false;
    // At the first row, Prior() sets bof_ and stays where it is.
    if (cur_ > 0)
        --cur_;
    else
        bof_ = true;
    afterMove();
}

void TDataSet::Last() {
    checkActive();
    checkBidirectional();
    CheckBrowseMode();
    fire(BeforeScroll, *this);
    // Reads every remaining row, so the last row is the table's last.
    fetchAll();
    cur_ = rows_.empty() ? 0 : rows_.size() - 1;
    eof_ = true;
    bof_ = rows_.empty();
    afterMove();
}

std::vector<std::size_t> TDataSet::columnsOf(const std::string& fieldNames) {
    std::vector<std::size_t> cols;
    std::size_t start = 0;
    while (start <= fieldNames.size()) {
        // Names are split at ';'. For "id;name" this gives "id", then "name", and the loop ends
        // past the end. An empty string or a trailing ';' asks FieldByName() for an empty name.
        std::size_t end = std::min(fieldNames.find(';', start), fieldNames.size());
        TField& field = FieldByName(fieldNames.substr(start, end - start));
        if (field.column() < 0) DatabaseError("Field '" + field.FieldName() + "' is not a data field");
        cols.push_back(static_cast<std::size_t>(field.column()));
        start = end + 1;
    }
    return cols;
}

std::size_t TDataSet::findRecord(const std::string& keyFields, const std::vector<FieldValue>& values,
                                 TLocateOptions options) {
    checkActive();
    checkBidirectional();
    auto cols = columnsOf(keyFields);
    if (cols.size() != values.size()) DatabaseError("Locate needs one value per key field");
    // Buffered rows are searched first, then one row is fetched at a time. Not found returns
    // rows_.size() after everything was read, which callers compare against.
    for (std::size_t i = 0; i < rows_.size() || fetchMore(1); ++i) {
        bool all = true;
        for (std::size_t k = 0; all && k < cols.size(); ++k)
            all = valuesMatch(rows_.at(i, cols[k]), values[k], options & loCaseInsensitive, options & loPartialKey);
        if (all) return i;
    }
    return rows_.size();
}

bool TDataSet::Locate(const std::string& keyFields, const std::vector<FieldValue>& values, TLocateOptions options) {
    checkActive();
    CheckBrowseMode();
    std::size_t at = findRecord(keyFields, values, options);
    if (at == rows_.size()) return false;
    fire(BeforeScroll, *this);
    cur_ = at;
    eof_ = bof_ = false;
    afterMove();
    return true;
}

FieldValue TDataSet::Lookup(const std::string& keyFields, const std::vector<FieldValue>& values,
                            const std::string& resultField) {
    // Options 0 means exact, case-sensitive matching. cur_ does not move, though rows may be
    // fetched.
    std::size_t at = findRecord(keyFields, values, 0);
    if (at == rows_.size()) return FieldValue();
    int col = FieldByName(resultField).column();
    return col < 0 ? FieldValue() : rows_.at(at, static_cast<std::size_t>(col));
}

// ---- fields

TField* TDataSet::FindField(const std::string& name) {
    for (auto& f : fields_)
        if (sameName(f->FieldName(), name)) return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) {
    if (TField* f = FindField(name)) return *f;
    DatabaseError("Field '" + name + "' not found");
}

TField& TDataSet::addField(std::unique_ptr<TField> field) {
    if (Active()) DatabaseError("Cannot add a field to an open dataset");
    // The first added field drops the fields made from columns. From then on the fields are
    // persistent.
    if (!persistentFields_) fields_.clear();
    persistentFields_ = true;
    fields_.push_back(std::move(field));
    return *fields_.back();
}

TField& TDataSet::AddField(const std::string& name, TFieldType type, int size) {
    return addField(std::make_unique<TField>(*this, name, type, size, fkData));
}

TField& TDataSet::AddLookupField(const std::string& name, const std::string& keyFields, TDataSet& lookupDataSet,
                                 const std::string& lookupKeyFields, const std::string& lookupResultField) {
    TField& field = addField(std::make_unique<TField>(*this, name, ftString, 0, fkLookup));
    field.KeyFields = keyFields;
    field.LookupDataSet = &lookupDataSet;
    field.LookupKeyFields = lookupKeyFields;
    field.LookupResultField = lookupResultField;
    return field;
}

FieldValue TDataSet::columnValue(int column) const {
    checkActive();
    if (column < 0) return {};
    const auto at = static_cast<std::size_t>(column);
    // While editing or inserting, values come from edit_, not from the buffer.
    if (state_ == dsEdit || state_ == dsInsert) return at < edit_.values.size() ? edit_.values[at] : FieldValue();
    return rows_.empty() ? FieldValue() : rows_.at(cur_, at);
}

void TDataSet::setColumnValue(int column, FieldValue value) {
    checkActive();
    if (state_ != dsEdit && state_ != dsInsert) DatabaseError("Dataset not in edit or insert mode");
    // at() raises for a column outside the record.
    edit_.values.at(static_cast<std::size_t>(column)) = std::move(value);
    modified_ = true;
    notify(deRecordChange);
}

// ---- editing

bool TDataSet::CanModify() const { return Active() && !uniDirectional() && !updateTable().empty(); }

void TDataSet::checkCanModify() const {
    if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
}

void TDataSet::CheckBrowseMode() {
    checkActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    // Only a changed record is written. An unchanged edit or insert is dropped.
    if (modified_)
        Post();
    else
        Cancel();
}

void TDataSet::Edit() {
    checkActive();
    if (state_ == dsEdit || state_ == dsInsert) return;
    checkCanModify();
    // Editing an empty dataset starts an insert instead.
    if (rows_.empty()) return Insert();
    fire(BeforeEdit, *this);
    // original_ keeps the values as read. updateRecord() writes only what differs from it, and
    // identify() names the row by it.
    edit_ = original_ = unpacked(cur_);
    state_ = dsEdit;
    modified_ = false;
    notify(deUpdateState);
    fire(AfterEdit, *this);
}

void TDataSet::Insert() { beginInsert(false); }

void TDataSet::Append() { beginInsert(true); }

void TDataSet::beginInsert(bool atEnd) {
    checkActive();
    CheckBrowseMode();
    checkCanModify();
    fire(BeforeInsert, *this);
    fire(BeforeScroll, *this);
    // Append reads all rows, so the new record lands after the true last row.
    if (atEnd) fetchAll();
    insertAt_ = atEnd || rows_.empty() ? rows_.size() : cur_;
    // A new record gets its own serial and all values null.
    edit_ = Record{nextSerial_++, std::vector<FieldValue>(columns_.size())};
    state_ = dsInsert;
    eof_ = bof_ = false;
    initNewRecord();
    fire(OnNewRecord, *this);
    // Reset after the handlers, so defaults set by initNewRecord() or OnNewRecord do not count as
    // a change, and CheckBrowseMode() drops such an insert.
    modified_ = false;
    notify(deUpdateState);
    fire(AfterInsert, *this);
    fire(AfterScroll, *this);
}

void TDataSet::checkRequired() {
    for (auto& field : fields_) {
        if (!field->Required() || field->FieldKind() != fkData) continue;
        FieldValue v = field->Value();
        // Empty text counts as no value.
        if (v.isNull() || (v.text() && v.text()->empty()))
            DatabaseError("Field '" + field->DisplayLabel() + "' must have a value");
    }
}

void TDataSet::Post() {
    checkActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    fire(BeforePost, *this);
    checkRequired();
    // A cursor still reading would meet the written row again (SQLite reads the live table), and
    // so would a page read after the write.
    fetchAll();
    storedBeforeLoss_ = false;
    const bool inserting = state_ == dsInsert;
    // When an earlier Post() of this very record lost the connection and the row is found as sent,
    // it is not inserted again.
    if (!landedBefore()) {
        try {
            inserting ? insertRecord() : updateRecord();
        } catch (const EConnectionLost&) {
            // The record's serial and sent values are kept so the next Post() can check whether
            // the row landed.
            unansweredSerial_ = edit_.serial;
            unanswered_ = sentValues(edit_);
            throw;
        }
    }
    if (inserting) {
        // The posted row enters the buffer at insertAt_ and becomes current.
        rows_.insert(insertAt_, {{edit_.serial, edit_.values}});
        cur_ = insertAt_;
    } else {
        rows_.replace(cur_, edit_.serial, edit_.values);
    }
    state_ = dsBrowse;
    modified_ = false;
    notify(deDataSetChange);
    fire(AfterPost, *this);
}

void TDataSet::Cancel() {
    checkActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    fire(BeforeCancel, *this);
    // Without the insert row, the dataset is at an end only when it holds no rows.
    if (state_ == dsInsert) eof_ = bof_ = rows_.empty();
    state_ = dsBrowse;
    modified_ = false;
    notify(deDataSetChange);
    fire(AfterCancel, *this);
}

void TDataSet::Delete() {
    checkActive();
    if (state_ == dsInsert) return Cancel();
    if (rows_.empty()) DatabaseError("Cannot perform this operation on an empty dataset");
    checkCanModify();
    fire(BeforeDelete, *this);
    fire(BeforeScroll, *this);
    try {
        // A deleted row is met by no later page.
        if (!pages_) fetchAll();
        deleteRecord(unpacked(cur_));
    } catch (...) {
        fire(OnDeleteError, *this);
        throw;
    }
    state_ = dsBrowse;
    modified_ = false;
    rows_.erase(cur_);
    // After the last buffered row is erased, one more row is fetched to take its place. Failing
    // that, the new last row is current and eof_ is set.
    if (cur_ >= rows_.size() && !fetchMore(1)) {
        cur_ = rows_.empty() ? 0 : rows_.size() - 1;
        eof_ = true;
        bof_ = rows_.empty();
    }
    notify(deDataSetChange);
    fire(AfterDelete, *this);
    fire(AfterScroll, *this);
}

// ---- writing rows back

const std::vector<bool>& TDataSet::writableColumns() {
    // Cached while the column count stays the same. A result column is writable when the update
    // table has a column of that name.
    if (writable_.size() != columns_.size()) {
        auto tableColumns = Database().connection().listColumns(updateTable());
        writable_.clear();
        for (const auto& c : columns_)
            writable_.push_back(std::any_of(tableColumns.begin(), tableColumns.end(),
                                            [&](const TableColumn& t) { return sameName(t.name, c.name); }));
    }
    return writable_;
}

// A column names the row in a where clause when it is writable and either a key column of the
// table or bound to a data field marked InWhere.
bool TDataSet::checkedColumn(std::size_t column) {
    if (!writableColumns()[column]) return false;
    const std::string& name = columns_[column].name;
    for (const std::string& key : Database().keyColumns(updateTable()))
        if (sameName(key, name)) return true;
    return std::any_of(fields_.begin(), fields_.end(), [&](const auto& field) {
        return field->FieldKind() == fkData && field->column() == static_cast<int>(column) && field->InWhere();
    });
}

// " where ..." naming the record by the original values of its checked columns (the key among
// them): a row that another connection changed there since it was read is not met.
void TDataSet::identify(const Record& record, WriteStatement& out) {
    const char* glue = " where ";
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!checkedColumn(i)) continue;
        out.sql += glue;
        glue = " and ";
        // A null is matched with "is null", since "= null" meets no row.
        if (record.values[i].isNull())
            out.sql += columns_[i].name + " is null";
        else
            out.add(columns_[i].name + " = ", record.values[i]);
    }
}

void TDataSet::WriteStatement::add(const std::string& prefix, const FieldValue& value) {
    // Numbered by the parameters so far, so the names continue after the set clause. An update of
    // a and b keyed by id reads " set a = :p0, b = :p1 where id = :p2".
    std::string name = "p" + std::to_string(names.size());
    sql += prefix + ":" + name;
    names.push_back(name);
    values.push_back(value);
}

long TDataSet::run(const WriteStatement& w, FieldValue* returned) {
    auto stmt = executeNamed(Database().connection(), w.sql, w.names, w.values);
    // When returned is given, it takes the first column of the first row returned.
    if (returned && stmt->fetch()) *returned = stmt->value(0);
    return stmt->rowsAffected();
}

SentValues TDataSet::sentValues(const Record& record) {
    const auto keys = Database().keyColumns(updateTable());
    // Only a one-column key can find the row again; otherwise nothing is kept.
    if (keys.size() != 1) return {};
    SentValues sent;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (writableColumns()[i]) {
            if (sameName(columns_[i].name, keys[0]))
                sent.insert(sent.begin(), {columns_[i].name, record.values[i]});
            else
                sent.emplace_back(columns_[i].name, record.values[i]);
        }
    if (sent.empty() || !sameName(sent.front().first, keys[0])) return {};
    return sent;
}

bool TDataSet::landedBefore() {
    // Applies only to the same record that was in doubt.
    if (unansweredSerial_ != edit_.serial || unanswered_.empty()) return false;
    // Still in doubt while the row cannot be read.
    const bool landed = storedAsSent(Database().connection(), updateTable(), unanswered_);
    const SentValues sent = std::exchange(unanswered_, {});
    // The doubt is cleared whether or not the row is found.
    unansweredSerial_ = 0;
    if (!landed) return false;
    // The row is the one sent: what was changed since goes into it like an edit.
    original_ = edit_;
    for (const auto& [name, value] : sent)
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (writableColumns()[i] && sameName(name, columns_[i].name)) original_.values[i] = value;
    updateRecord();
    storedBeforeLoss_ = true;
    return true;
}

void TDataSet::insertRecord() {
    const auto& writable = writableColumns();
    WriteStatement w{"insert into " + updateTable(), {}, {}};
    std::string columns, glue = " (";
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (writable[i] && !edit_.values[i].isNull()) {
            columns += glue + columns_[i].name;
            w.add(glue == " (" ? ") values (" : ", ", edit_.values[i]);
            glue = ", ";
        }
    if (w.names.empty()) {
        w.sql += " default values";
    } else {
        // the column list goes before the values written so far
        w.sql.insert(w.sql.find(") values ("), columns);
        w.sql += ")";
    }
    // A key the database gives (SQLite's rowid, the server's default) is read back.
    auto keys = Database().keyColumns(updateTable());
    std::size_t keyColumn = columns_.size();
    // Read back only for a one-column key left null in the record.
    if (keys.size() == 1)
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (sameName(columns_[i].name, keys[0]) && edit_.values[i].isNull()) keyColumn = i;
    Connection& c = Database().connection();
    // Without returning, lastInsertKey() is read right after the insert on the same connection.
    if (keyColumn < columns_.size() && c.supportsReturning()) {
        w.sql += " returning " + columns_[keyColumn].name;
        run(w, &edit_.values[keyColumn]);
        return;
    }
    run(w, nullptr);
    if (keyColumn < columns_.size()) edit_.values[keyColumn] = FieldValue(static_cast<long long>(c.lastInsertKey()));
}

void TDataSet::updateRecord() {
    const auto& writable = writableColumns();
    WriteStatement w{"update " + updateTable(), {}, {}};
    const char* glue = " set ";
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (writable[i] && !(edit_.values[i] == original_.values[i])) {
            w.add(glue + columns_[i].name + " = ", edit_.values[i]);
            glue = ", ";
        }
    // Post() still puts edit_ into the buffer.
    if (w.names.empty()) return;  // nothing changed
    identify(original_, w);
    // No row matched the original values: it changed or went since it was read.
    if (run(w, nullptr) == 0) throw ERecordChanged();
}

void TDataSet::deleteRecord(const Record& record) {
    WriteStatement w{"delete from " + updateTable(), {}, {}};
    identify(record, w);
    // No row matched the values as read, so it changed or went since; nothing was deleted.
    if (run(w, nullptr) == 0) throw ERecordChanged();
}
