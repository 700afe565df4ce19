#pragma once
// The planner's one connection and its start-up probe. Every query of the planner names the
// connection "OrvellarDB", whichever alias it was opened on.
#include <optional>
#include <string>

#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

inline constexpr const char* plannerDatabaseName = "OrvellarDB";
inline constexpr const char* mainAlias = "ORVELLA";
inline constexpr const char* localAlias = "ORVELLA_LOCAL";

class PlannerDatabase {
public:
    PlannerDatabase();
    PlannerDatabase(const PlannerDatabase&) = delete;
    PlannerDatabase& operator=(const PlannerDatabase&) = delete;

    TDatabase theDatabase;
    TQuery activeUserQuery;

    // Sets the session's shared directory when given, points the connection at the alias,
    // opens session and connection and runs the probe. An embedded database that has no
    // tables yet (a first start) gets the planner's tables first; one an older planner made
    // (its tables, no version row) is brought up to the schema file and gets the version row.
    void open(const std::string& alias, const std::optional<std::string>& netFileDir);
    // Closes the connection and the session.
    void close();
};
