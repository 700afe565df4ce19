#pragma once
// A dataset over a statement written in SQL lines with named parameters.
#include <memory>

#include "platform/db/NamedStatement.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TParams.h"
#include "platform/db/TStrings.h"

class TQuery : public TDataSet {
public:
    // The statement's lines; the parameter list follows the text when the query runs.
    TStrings& SQL() { return sql_; }
    TParams& Params();
    TParam& ParamByName(const std::string& name) { return Params().ParamByName(name); }

    // Runs a statement that gives no rows.
    void ExecSQL();
    long RowsAffected() const { return rowsAffected_; }

    // A unidirectional query moves forward only and keeps no row behind it.
    bool UniDirectional() const { return uniDirectional_; }
    void UniDirectional(bool v) { uniDirectional_ = v; }
    // A live query over one table writes edits back to that table.
    bool RequestLive() const { return requestLive_; }
    void RequestLive(bool v) { requestLive_ = v; }
    // The table a live query over a join writes to: its columns among the query's are written
    // (and name the row by their values as read); the others are only shown.
    const std::string& UpdateTable() const { return updateTable_; }
    void UpdateTable(const std::string& table) { updateTable_ = table; }
    // Reads the rows a page at a time (KeyedPages.h): the statement ends in an ORDER BY of the
    // first of these keys; the others tell apart the rows it leaves tied. None: in one go.
    void ReadInPages(std::vector<OrderKey> keys) { pageKeys_ = std::move(keys); }

protected:
    Select selectStatement() override;
    std::string updateTable() const override;
    bool uniDirectional() const override { return uniDirectional_; }
    void connectionClosing() override;

private:
    void syncParams();
    TStrings sql_;
    std::string parsedText_;
    std::string updateTable_;
    TParams params_;
    std::vector<std::string> paramNames_;
    std::vector<OrderKey> pageKeys_;
    // ExecSQL keeps its statement prepared while text and connection stay the same.
    std::unique_ptr<NamedStatement> prepared_;
    long rowsAffected_ = -1;
    bool uniDirectional_ = false, requestLive_ = false;
};
