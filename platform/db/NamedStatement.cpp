/*
 * The text is rewritten once to the connection's positional placeholders and prepared, and the
 * parameter names are kept in position order. Each execute fills bound_ by those positions from
 * the caller's name/value pairs and runs the statement. executeNamed hands the prepared statement
 * out of a temporary NamedStatement.
 */
#include "platform/db/NamedStatement.h"

#include "platform/db/Exception.h"
#include "platform/db/SqlText.h"

NamedStatement::NamedStatement(Connection& connection, const std::string& sql) : connection_(&connection), sql_(sql) {
    PositionalSql positional = rewriteParams(sql, connection.placeholder());
    names_ = std::move(positional.names);
    statement_ = connection.prepare(positional.text);
}

Statement& NamedStatement::execute(const std::vector<std::string>& names, const std::vector<FieldValue>& values) {
    bound_.resize(names_.size());
    for (std::size_t p = 0; p < names_.size(); ++p) {
        // The query's parameters mostly come in the statement's order: a statement of many rows
        // then binds each at once.
        std::size_t i = p < names.size() && sameName(names[p], names_[p]) ? p : 0;
        while (i < names.size() && !sameName(names[i], names_[p])) ++i;
        if (i == names.size()) DatabaseError("Parameter '" + names_[p] + "' not found");
        bound_[p] = values[i];
    }
    statement_->execute(bound_);
    return *statement_;
}

std::unique_ptr<Statement> executeNamed(Connection& connection, const std::string& sql,
                                        const std::vector<std::string>& names, const std::vector<FieldValue>& values) {
    NamedStatement named(connection, sql);
    named.execute(names, values);
    return std::move(named.statement_);
}
