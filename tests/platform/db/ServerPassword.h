#pragma once
// The password the test PostgreSQL server takes: the run's own, which scripts/with-postgres.sh
// makes and hands over in PGPASSWORD, else any at all, for a server that trusts every connection.
#include <cstdlib>
#include <string>

inline std::string serverPassword() {
    const char* password = std::getenv("PGPASSWORD");
    return password && *password ? password : "not-checked-by-a-trusting-server";
}
