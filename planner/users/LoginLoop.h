#pragma once
// The planner's login loop: an automatic login by the system user when nobody is logged in
// yet, then the login dialog until a user is accepted or the dialog is cancelled.
#include <string>

#include "platform/users/UserOrGroup.h"

class TLoginForm;

// current: the user logged in so far, or null before the first login. Returns the user
// logged in afterwards: null after a refusal, possibly one with id 0 after a cancel.
const vok::vcl::UserOrGroup* runLoginLoop(const vok::vcl::UserOrGroup* current, const std::string& databaseName,
                                          const vok::STRING& systemUser, TLoginForm& form);
