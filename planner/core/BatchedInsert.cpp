#include "planner/core/BatchedInsert.h"

#include <cctype>


namespace {

bool nameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The row's text with every parameter name followed by "_" and the row's number.
std::string numbered(const std::string& row, int number) {
    std::string out;
    for (std::size_t i = 0; i < row.size(); ++i) {
        out += row[i];
        if (row[i] != ':' || i + 1 >= row.size() || !nameCharacter(row[i + 1])) continue;
        while (i + 1 < row.size() && nameCharacter(row[i + 1])) out += row[++i];
        out += "_" + std::to_string(number);
    }
    return out;
}

}  // namespace

BatchedInsert::BatchedInsert(const std::string& databaseName, std::string head, std::string row, int rowsPerStatement)
    : databaseName_(databaseName), head_(std::move(head)), rowText_(std::move(row)), rowsPerStatement_(rowsPerStatement) {
    for (std::size_t i = 0; i < rowText_.size(); ++i) {
        if (rowText_[i] != ':' || i + 1 >= rowText_.size() || !nameCharacter(rowText_[i + 1])) continue;
        std::string name;
        while (i + 1 < rowText_.size() && nameCharacter(rowText_[i + 1])) name += rowText_[++i];
        names_.push_back(name);
        row_.emplace_back(name);
    }
    full_.DatabaseName(databaseName_);
    full_.SQL().Add(text(rowsPerStatement_));
}

std::string BatchedInsert::text(int rows) const {
    std::string statement = head_;
    for (int r = 0; r < rows; ++r) statement += (r == 0 ? " " : ", ") + numbered(rowText_, r);
    return statement;
}

void BatchedInsert::add() {
    for (TParam& p : row_) {
        taken_.push_back(p.Value());
        p.Clear();
    }
    if (taken_.size() == names_.size() * static_cast<std::size_t>(rowsPerStatement_)) write(full_, rowsPerStatement_);
}

void BatchedInsert::flush() {
    if (taken_.empty()) return;
    const int rows = static_cast<int>(taken_.size() / names_.size());
    TQuery rest;
    rest.DatabaseName(databaseName_);
    rest.SQL().Add(text(rows));
    write(rest, rows);
}

void BatchedInsert::write(TQuery& statement, int rows) {
    TParams& params = statement.Params();
    for (int i = 0; i < rows * static_cast<int>(names_.size()); ++i)
        params[i].Value(std::move(taken_[static_cast<std::size_t>(i)]));
    statement.ExecSQL();
    taken_.clear();
}
