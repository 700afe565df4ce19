/*
 * Keeps a query's parameter list in step with its SQL text, reparsing only when the text changes.
 * It runs statements through a prepared statement, reused while the connection and the text stay
 * the same.
 */
#include "platform/db/TQuery.h"

#include "platform/db/NamedStatement.h"
#include "platform/db/SqlText.h"
#include "platform/db/TDatabase.h"

void TQuery::syncParams() {
    std::string text = sql_.Text();
    if (text == parsedText_) return;
    params_.Rebuild(rewriteParams(text, '?').names);
    parsedText_ = text;
}

TParams& TQuery::Params() {
    syncParams();
    return params_;
}

TDataSet::Select TQuery::selectStatement() {
    syncParams();
    Select select{sql_.Text(), {}, {}, pageKeys_};
    for (int i = 0; i < params_.Count(); ++i) {
        select.names.push_back(params_[i].Name());
        select.values.push_back(params_[i].Value());
    }
    return select;
}

void TQuery::ExecSQL() {
    Select select = selectStatement();
    Connection& connection = Database().connection();
    // Prepares again when there is no statement yet, the database's connection has changed, or the
    // SQL text differs.
    if (!prepared_ || prepared_->connection() != &connection || prepared_->sql() != select.sql)
        prepared_ = std::make_unique<NamedStatement>(connection, select.sql);
    rowsAffected_ = prepared_->execute(select.names, select.values).rowsAffected();
}

void TQuery::connectionClosing() {
    // The prepared statement belongs to the closing connection, so it must go first.
    prepared_.reset();
    TDataSet::connectionClosing();
}

std::string TQuery::updateTable() const {
    if (!requestLive_) return {};
    return updateTable_.empty() ? singleTableOf(sql_.Text()) : updateTable_;
}
