#pragma once
// A short-lived query on a named connection, as every function of this folder makes one.
#include <memory>
#include <string>

#include "platform/db/TQuery.h"

namespace vok::vcl {

inline std::unique_ptr<TQuery> newQuery(const std::string& databaseName, const std::string& sql) {
    auto query = std::make_unique<TQuery>();
    query->DatabaseName(databaseName);
    query->SQL().Add(sql);
    return query;
}

}  // namespace vok::vcl
