#pragma once
// A statement written with ":name" parameters, prepared once on a backend and run with
// every value bound.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

class NamedStatement {
public:
    NamedStatement(Connection& connection, const std::string& sql);
    // names[i] holds values[i]; a parameter of the text without a value raises EDatabaseError.
    Statement& execute(const std::vector<std::string>& names, const std::vector<FieldValue>& values);
    const std::string& sql() const { return sql_; }
    const Connection* connection() const { return connection_; }

private:
    friend std::unique_ptr<Statement> executeNamed(Connection&, const std::string&, const std::vector<std::string>&,
                                                   const std::vector<FieldValue>&);
    Connection* connection_;
    std::string sql_;
    std::vector<std::string> names_;  // of the positions, in order
    std::unique_ptr<Statement> statement_;
    std::vector<FieldValue> bound_;
};

// Prepares and runs a statement once.
std::unique_ptr<Statement> executeNamed(Connection& connection, const std::string& sql,
                                        const std::vector<std::string>& names, const std::vector<FieldValue>& values);
