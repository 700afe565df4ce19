#pragma once
// How to reach one database: its alias and, once a login supplied them, user and password.
#include "vok/STRING.h"

class TDatabase;

namespace vok::vcl {

struct DBconnector {
    STRING alias;
    STRING user;      // empty until a login supplies it
    STRING password;  // empty until a login supplies it

    // Points the caller's database at the alias (database name alias + "theDatabase"),
    // passes on user and password where known and opens it. A known password switches the
    // login prompt off; without one the database layer may still ask for a login.
    TDatabase* connect(TDatabase* database, bool exclusive) const;
    // All of that but the opening.
    void setUp(TDatabase& database, bool exclusive) const;
};

}  // namespace vok::vcl
