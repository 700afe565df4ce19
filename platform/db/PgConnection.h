#pragma once
// The shared team server's backend over libpq. Values travel as text; the server infers
// each parameter's type from where it stands.
#include <utility>

#include "platform/db/Connection.h"

struct pg_conn;

class PgConnection : public Connection {
public:
    // libpq connection keywords, in order ("host", "dbname", "user", "password", ...).
    explicit PgConnection(const std::vector<std::pair<std::string, std::string>>& keywords);
    ~PgConnection() override;

    char placeholder() const override { return '$'; }
    std::unique_ptr<Statement> prepare(const std::string& sql) override;
    std::unique_ptr<Statement> prepareStreaming(const std::string& sql) override;
    std::unique_ptr<BulkInsert> bulkInsert(const std::string& table, const std::vector<std::string>& columns) override;
    void beginSnapshot() override;
    void lockTimeout(int milliseconds) override;
    std::string identity() override;
    void begin() override;
    void commit() override;
    void rollback() override;
    std::int64_t lastInsertKey() override;
    bool supportsReturning() const override { return true; }
    std::string caseInsensitiveOrder(const std::string& column) const override { return "lower(" + column + ")"; }

    std::vector<std::string> listTables() override;
    std::vector<TableColumn> listColumns(const std::string& table) override;
    std::vector<TableIndex> listIndexes(const std::string& table) override;
    std::vector<ForeignKey> listForeignKeys(const std::string& table) override;

private:
    std::vector<std::vector<std::string>> rows(const std::string& sql, const std::vector<FieldValue>& params);
    pg_conn* conn_ = nullptr;
};
