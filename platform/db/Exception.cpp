#include "platform/db/Exception.h"

void Abort() { throw EAbort(); }

void DatabaseError(const std::string& message) { throw EDatabaseError(message); }
