#pragma once
// A write whose answer went with a lost connection may or may not be stored: the server can
// have committed it before the link broke. Before such a write is repeated, the row under its
// key tells: when it holds every value that was sent, the first attempt landed.
#include <string>
#include <utility>
#include <vector>

#include "platform/db/FieldValue.h"

class Connection;

// What the user is told when the repetition found the first attempt stored.
inline constexpr const char* storedBeforeLossMessage =
    "Die Daten waren schon gespeichert, bevor die Verbindung zum Datenbankserver abbrach; "
    "sie sind nur einmal gespeichert.";

// Columns by name and the values a write sent to them; the first is the table's key.
using SentValues = std::vector<std::pair<std::string, FieldValue>>;

// Whether the table's row under the key holds every value as sent (numbers by value, a null
// only as null).
bool storedAsSent(Connection& connection, const std::string& table, const SentValues& sent);
