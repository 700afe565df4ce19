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
    Select select{sql_.Text(), {}, {}};
    for (int i = 0; i < params_.Count(); ++i) {
        select.names.push_back(params_[i].Name());
        select.values.push_back(params_[i].Value());
    }
    return select;
}

void TQuery::ExecSQL() {
    Select select = selectStatement();
    rowsAffected_ = executeNamed(Database().connection(), select.sql, select.names, select.values)->rowsAffected();
}

std::string TQuery::updateTable() const { return requestLive_ ? singleTableOf(sql_.Text()) : std::string(); }
