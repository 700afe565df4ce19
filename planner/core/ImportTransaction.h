#pragma once
// What long imports share: telling how far they are, with the user's answer whether to go on,
// and storing everything in one transaction, or nothing.
#include <cstdint>
#include <functional>
#include <string>

// done out of total, in whatever the import counts (rows, bytes); false when the user
// cancelled.
using ImportProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// Runs work in one transaction of the named database: committed when work returns true, rolled
// back when it returns false (cancelled) or raises. Gives what work returned.
bool inOneTransaction(const std::string& databaseName, const std::function<bool()>& work);
