#include "platform/db/NamedStatement.h"

#include "platform/db/Exception.h"
#include "platform/db/SqlText.h"

std::unique_ptr<Statement> executeNamed(Connection& connection, const std::string& sql,
                                        const std::vector<std::string>& names, const std::vector<FieldValue>& values) {
    PositionalSql positional = rewriteParams(sql, connection.placeholder());
    std::vector<FieldValue> bound;
    for (const auto& name : positional.names) {
        std::size_t i = 0;
        while (i < names.size() && !sameName(names[i], name)) ++i;
        if (i == names.size()) DatabaseError("Parameter '" + name + "' not found");
        bound.push_back(values[i]);
    }
    auto stmt = connection.prepare(positional.text);
    stmt->execute(bound);
    return stmt;
}
