#include "platform/db/Connection.h"

std::vector<std::vector<std::string>> textRows(Statement& executed) {
    std::vector<std::vector<std::string>> out;
    while (executed.fetch()) {
        std::vector<std::string> row;
        for (std::size_t i = 0; i < executed.columns().size(); ++i) row.push_back(executed.value(i).toSqlText());
        out.push_back(std::move(row));
    }
    return out;
}

void Statement::packRow(packed::Writer& out) const {
    const std::size_t count = columns().size();
    out.begin(count);
    for (std::size_t i = 0; i < count; ++i) out.value(value(i));
}

bool Statement::fetchRow(packed::Writer& out) {
    if (!fetch()) return false;
    packRow(out);
    return true;
}

namespace {

std::shared_future<void> ready() {
    std::promise<void> nothing;
    nothing.set_value();
    return nothing.get_future().share();
}

}  // namespace

std::shared_future<void> Connection::writeAhead() { return ready(); }
std::shared_future<void> Connection::commitAside() { return ready(); }
std::shared_future<void> Connection::busy() { return ready(); }
