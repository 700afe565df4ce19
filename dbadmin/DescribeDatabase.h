#pragma once
// A database's description for the copy log: its connection parameters (never the password)
// and what the engine knows of its alias.
#include <iosfwd>

class TDatabase;

void describeDatabase(TDatabase& database, std::ostream& out);
