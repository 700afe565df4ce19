#pragma once
// Between the database's date-times and the library's (which count whole seconds).
#include "platform/db/Timestamp.h"
#include "vok/DateTime.h"

Timestamp toTimestamp(const vok::DateTime& v);
// The wall-clock fields as they are; the offset stays 0, the database's times being naive.
vok::DateTime toDateTime(const Timestamp& t);
