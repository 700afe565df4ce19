#pragma once
// A dataset over one table by its engine name ("project.db", "ACLS.db", "ORVELLA"): ordered by
// an index, filtered, or following a master dataset.
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"

class TTable : public TDataSet {
public:
    TTable();
    ~TTable() override;

    // The extension is dropped and case does not matter.
    const std::string& TableName() const { return tableName_; }
    void TableName(std::string name) { tableName_ = std::move(name); }
    // The rows come in the order of this index's key fields.
    const std::string& IndexName() const { return indexName_; }
    void IndexName(std::string name);
    // The order given as field names separated by ';' instead of an index.
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void IndexFieldNames(std::string names);

    // "FIELD=number" is the one form of filter; anything else is refused when it applies.
    const std::string& Filter() const { return filter_; }
    void Filter(std::string text);
    bool Filtered() const { return filtered_; }
    void Filtered(bool on);

    // The rows whose index fields equal the master's MasterFields (names separated by ';').
    TDataSource* MasterSource() const { return master_.source; }
    void MasterSource(TDataSource* source);
    const std::string& MasterFields() const { return masterFields_; }
    void MasterFields(std::string names) { masterFields_ = std::move(names); }

    bool ReadOnly() const { return readOnly_; }
    void ReadOnly(bool v) { readOnly_ = v; }
    bool CanModify() const override;

    // Removes every row of the table.
    void EmptyTable();

protected:
    Select selectStatement() override;
    std::string updateTable() const override;
    void initNewRecord() override;

private:
    struct MasterLink : TDataLink {
        TTable* owner = nullptr;
        TDataSource* source = nullptr;
        std::vector<FieldValue> seen;
        void dataEvent(TDataEvent event) override;
        void dataSourceGone() override { source = nullptr; }
    };
    // The index the rows are ordered by: IndexFieldNames, IndexName, else the primary key.
    TableIndex currentIndex();
    std::vector<std::string> detailFields();
    std::vector<FieldValue> masterValues();
    void refreshIfOpen();

    std::string tableName_, indexName_, indexFieldNames_, filter_, masterFields_;
    bool filtered_ = false, readOnly_ = false;
    MasterLink master_;
};
