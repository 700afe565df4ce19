#pragma once
// Logging in: automatically by the operating-system user name (creating the first user of an
// empty user table), or by name and password; and changing the logged-in user's password.
#include <string>

#include "platform/users/UserOrGroup.h"

namespace vok::vcl {

// Looks the system user up into currentUser when nobody is logged in; an empty user table
// first gets that user as user 1 with every permission. A user found has his group
// memberships rebuilt. Returns &currentUser, also when its id is still 0. A name that more
// than one row bears raises AmbiguousUserName (users.h), and nobody is logged in.
UserOrGroup* autoLogin(const std::string& databaseName, const STRING& systemUserName);

// Empties the cache and looks the name up into result; a group, or a password whose digest
// differs from the stored one, sets result.id to 0. A user found has his group memberships
// rebuilt, as at the automatic login. Only result (and u_rights) change. A name that more
// than one row bears raises AmbiguousUserName.
void loginUser(const std::string& databaseName, const STRING& userName, const STRING& password, UserOrGroup& result);

// Whether a user found by a login is let in: one without any permission is refused.
bool mayLogIn(const UserOrGroup& user);

// Stores the new password's digest for currentUser; raises Exception "Old password does not
// match." (and writes nothing) when the old one is wrong. An empty password stores an empty
// digest.
void changePassword(const std::string& databaseName, const STRING& oldPassword, const STRING& newPassword);

}  // namespace vok::vcl
