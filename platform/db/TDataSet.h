#pragma once
// The dataset: a cursor over rows with the states browse, edit and insert, the events the
// forms hook into, fields, and writing back the rows of one table.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <set>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/FieldValue.h"
#include "platform/db/KeyedPages.h"
#include "platform/db/PackedRows.h"
#include "platform/db/TField.h"
#include "platform/db/UnansweredWrite.h"

class TDatabase;
class TDataSource;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum TDataEvent { deDataSetChange, deDataSetScroll, deRecordChange, deUpdateState };
enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

using TDataSetNotifyEvent = std::function<void(TDataSet&)>;

class TDataSet {
public:
    TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;
    virtual ~TDataSet();

    // The database by its DatabaseName in the session (or an alias name); opened on first use.
    const std::string& DatabaseName() const { return databaseName_; }
    void DatabaseName(std::string name);
    TDatabase& Database();

    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    void Active(bool on) { on ? Open() : Close(); }
    TDataSetState State() const { return state_; }

    // Moving to another record first posts a pending edit (or drops an unchanged one).
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    // Finds the first record whose key fields (names separated by ';') hold these values
    // and moves there; false leaves the cursor where it was.
    bool Locate(const std::string& keyFields, const std::vector<FieldValue>& values, TLocateOptions options = 0);
    // The result field of the first such record, without moving; null when none.
    FieldValue Lookup(const std::string& keyFields, const std::vector<FieldValue>& values,
                      const std::string& resultField);
    // Reads the rows again, staying on the same record where it is still there.
    void Refresh();
    // Puts values the program has just written to the database itself into the buffered record
    // whose key field holds key, without a statement; false when no such record is buffered (a
    // dataset read in pages then reads the record as stored when it reaches it).
    bool UpdateBuffer(const std::string& keyField, const FieldValue& key,
                      const std::vector<std::pair<std::string, FieldValue>>& values);
    // Puts a record the program has just written to the database itself before the first
    // buffered record and moves there (AfterScroll runs), without a statement; the columns
    // not given are null.
    void InsertBuffer(const std::vector<std::pair<std::string, FieldValue>>& values);
    // The same for many records at once, in their order, at the cost of one insert.
    void InsertBuffers(const std::vector<std::vector<std::pair<std::string, FieldValue>>>& records);

    // The records as a grid shows them: those read so far, in order, with a record being
    // inserted at its place. A unidirectional dataset holds only its current record.
    void FetchAll();
    // Reads records until that many are buffered or the last one is read.
    void FetchRecords(int count);
    // Whether the last record has been read.
    bool AllFetched() const { return exhausted_ || uniDirectional(); }
    int BufferCount() const;
    // The place of the current record among them; -1 when there is none.
    int BufferIndex() const;
    // A column's value in one of them (the values being edited for the current record).
    FieldValue BufferValue(int index, int column) const;
    // Moves to one of them, after posting or dropping a pending edit.
    void GotoBufferIndex(int index);

    virtual bool CanModify() const;
    void Insert();
    void Append();
    void Edit();
    // BeforePost runs first and may stop the post with Abort() (EAbort, which the program shows
    // no message for); then required fields are checked and the row written. Any failure
    // leaves the dataset in its state with the values entered. A row that is no longer there
    // as it was read (another connection changed or deleted it) raises ERecordChanged.
    //
    // A post that meets a lost connection may have been stored all the same. When the same
    // record is posted again, the row under its key is read first: when it holds what the lost
    // attempt sent, that attempt landed; the row is not inserted again (what was changed since
    // is written to it) and StoredBeforeConnectionLoss() tells so until the next post.
    void Post();
    bool StoredBeforeConnectionLoss() const { return storedBeforeLoss_; }
    void Cancel();
    // An exception from BeforeDelete keeps the row; so does ERecordChanged. When the row
    // cannot be deleted, OnDeleteError runs before the error goes on to the caller.
    void Delete();
    bool Modified() const { return modified_; }
    void CheckBrowseMode();

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int index) { return *fields_.at(static_cast<std::size_t>(index)); }
    // Names compare without regard to case; FieldByName raises EDatabaseError when absent.
    TField& FieldByName(const std::string& name);
    TField* FindField(const std::string& name);
    // Fields declared before the dataset opens replace the automatic one-per-column fields.
    TField& AddField(const std::string& name, TFieldType type, int size = 0);
    TField& AddLookupField(const std::string& name, const std::string& keyFields, TDataSet& lookupDataSet,
                           const std::string& lookupKeyFields, const std::string& lookupResultField);

    // While controls are disabled, data sources hear nothing; enabling tells them everything changed.
    void DisableControls() { ++disabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return disabled_ > 0; }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, OnNewRecord, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    TDataSetNotifyEvent OnDeleteError;
    TDataSetNotifyEvent BeforeScroll, AfterScroll;

    // Used by fields and data sources.
    FieldValue columnValue(int column) const;
    // The column's value in the current record where it lies in the buffer; a null while the
    // record is edited or inserted, and when there is none: columnValue() tells then.
    packed::Stored storedValue(int column) const {
        if (state_ != dsBrowse || rows_.empty() || column < 0) return packed::Stored::none();
        return rows_.stored(cur_, static_cast<std::size_t>(column));
    }
    void setColumnValue(int column, FieldValue value);
    void attach(TDataSource& source);
    void detach(TDataSource& source);
    // The database is closing its connection (or going away altogether).
    virtual void connectionClosing() { Close(); }
    void databaseClosing();

protected:
    struct Select {
        std::string sql;                 // with ":name" parameters
        std::vector<FieldValue> values;  // for the names in order of their first use
        std::vector<std::string> names;
        // Keys that order the rows and tell every one apart: a dataset that can move backwards
        // then reads its rows a page at a time (KeyedPages.h). None: in one statement.
        std::vector<OrderKey> keys = {};
    };
    virtual Select selectStatement() = 0;
    // The one table whose rows this dataset may write, "" when it writes none.
    virtual std::string updateTable() const = 0;
    virtual bool uniDirectional() const { return false; }
    virtual void initNewRecord() {}
    void checkActive() const;
    void notify(TDataEvent event);
    void reopen();

private:
    // A record's values one by one: the record being edited or inserted, and what is written.
    struct Record {
        std::uint64_t serial = 0;
        std::vector<FieldValue> values;
    };
    // A statement with ":p0".. parameters that writes one record.
    struct WriteStatement {
        std::string sql;
        std::vector<std::string> names;
        std::vector<FieldValue> values;
        void add(const std::string& prefix, const FieldValue& value);
    };
    void openCursor();
    void requery();
    void bindFields();
    bool fetchOne();
    // Reads at least `wanted` more records where there are as many (kAllRecords: every one
    // left); false when none came.
    bool fetchMore(std::size_t wanted);
    // Reads the next page: `wanted` records and, to keep the number of statements small, about
    // as many as are buffered already.
    bool readPage(std::size_t wanted);
    void fetchAll();
    // A record the program put into the buffer itself, written to the database before: a page
    // read later passes over it where it meets it (KeyedPages orders by keys that tell every
    // record apart).
    void noteBuffered(const std::vector<FieldValue>& record);
    std::string pageKeysOf(const std::vector<FieldValue>& keys) const;
    void afterMove();
    void checkBidirectional() const;
    void checkCanModify() const;
    void beginInsert(bool atEnd);
    void checkRequired();
    // The buffered record at that place, its values one by one.
    Record unpacked(std::size_t row) const { return Record{rows_.serial(row), rows_.unpack(row)}; }
    TField& addField(std::unique_ptr<TField> field);
    std::vector<std::size_t> columnsOf(const std::string& fieldNames);
    // The index in rows_ of the first record with these values, rows_.size() when none.
    std::size_t findRecord(const std::string& keyFields, const std::vector<FieldValue>& values, TLocateOptions options);
    const std::vector<bool>& writableColumns();
    // Whether writing a record back checks the column's value as read: the table's key, and
    // the columns of the dataset's fields that check (InWhere). Columns of the table that no
    // field shows are other programs' business.
    bool checkedColumn(std::size_t column);
    void identify(const Record& record, WriteStatement& out);
    long run(const WriteStatement& w, FieldValue* returned);
    void insertRecord();
    // The record's values as a write sends them, the key column first; empty without a
    // single-column key holding a value.
    SentValues sentValues(const Record& record);
    // Whether the lost attempt to write this record landed; then the record is stored.
    bool landedBefore();
    void updateRecord();
    void deleteRecord(const Record& record);
    static void fire(const TDataSetNotifyEvent& event, TDataSet& self);

    std::string databaseName_;
    TDatabase* database_ = nullptr;
    TDataSetState state_ = dsInactive;
    std::unique_ptr<Statement> cursor_;
    // A dataset read in pages: how its pages are asked for, with the select's own parameters,
    // and the columns that hold the keys.
    std::unique_ptr<KeyedPages> pages_;
    Select pageSelect_;
    std::vector<std::size_t> keyColumns_;
    std::vector<FieldValue> pageEnd_;               // the keys of the last record a page read
    // As noteBuffered() packs them. A tree, not a hash: an upload notes hundreds of thousands a
    // piece at a time, and a hash table's rehash would stop the window for all of them at once.
    std::set<std::string> bufferedKeys_;
    std::vector<ColumnInfo> columns_;
    std::vector<bool> writable_;  // columns that belong to the table written to
    PackedRows rows_;             // a unidirectional dataset keeps only the current one
    std::size_t cur_ = 0;         // index in rows_
    std::size_t insertAt_ = 0;
    bool eof_ = true, bof_ = true, exhausted_ = true, modified_ = false;
    Record edit_, original_;
    packed::Writer fetched_;
    // The values of a post whose answer went with the connection, under the record's serial.
    std::uint64_t unansweredSerial_ = 0;
    SentValues unanswered_;
    bool storedBeforeLoss_ = false;
    std::uint64_t nextSerial_ = 1, firstSerial_ = 1;
    std::vector<std::unique_ptr<TField>> fields_;
    bool persistentFields_ = false;
    std::vector<TDataSource*> sources_;
    int disabled_ = 0;
};
