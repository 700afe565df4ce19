/*
 * Logs users in against user_tab and keeps the process-wide currentUser and its u_rights rows
 * current. Both login paths first reject ambiguous names through checkUniqueUserName, then look
 * the row up through the cache, and call refreshUserRights only for a user found. autoLogin may
 * first create user 1 in an empty table. changePassword compares digests in memory against
 * currentUser, then updates one row.
 */
#include "platform/users/login.h"

#include "platform/db/Exception.h"
#include "platform/users/dbQuery.h"
#include "platform/users/rights.h"
#include "platform/users/users.h"

namespace vok::vcl {

UserOrGroup* autoLogin(const std::string& databaseName, const STRING& systemUserName) {
    // The table is searched only when nobody is logged in; a currentUser already logged in just
    // has its rights rebuilt below.
    if (currentUser.id == 0) {
        checkUniqueUserName(databaseName, systemUserName);
        getUserByName(databaseName, systemUserName, currentUser);
    }
    // countUsers counts only type 0 rows, so a table that holds nothing but groups also gets this
    // first user.
    if (currentUser.id == 0 && countUsers(databaseName) == 0) {
        auto insert =
            newQuery(databaseName,
                     "insert into user_tab ( id, type, username, permissions ) values( 1, 0, :newUser, :allPerms )");
        insert->ParamByName("newUser").AsString(systemUserName);
        insert->ParamByName("allPerms").AsInteger(-1);
        insert->ExecSQL();
        // Reset first: a failed getUserByName leaves its converted name and any older fields in
        // currentUser.
        currentUser = UserOrGroup();
        currentUser.id = 1;
        currentUser.userName = systemUserName;
        currentUser.permissions = -1;
    }
    if (currentUser.id != 0) refreshUserRights(databaseName, currentUser, currentUser);
    return &currentUser;
}

void loginUser(const std::string& databaseName, const STRING& userName, const STRING& password, UserOrGroup& result) {
    // Emptying the cache makes the stored digest come from the table rather than from an older
    // cached copy.
    userCache.clear();
    checkUniqueUserName(databaseName, userName);
    getUserByName(databaseName, userName, result);
    if (result.id == 0) return;
    // The stored digest must match exactly: a lower-case or empty one never does. A group
    // holds members, never a login.
    if (result.type != 0 || passwordDigest(password).compare(result.md5Password) != 0) {
        result.id = 0;
        return;
    }
    // Memberships may have changed since the last login: the rights follow them now.
    refreshUserRights(databaseName, result, result);
}

bool mayLogIn(const UserOrGroup& user) { return user.id != 0 && user.permissions != 0; }

void changePassword(const std::string& databaseName, const STRING& oldPassword, const STRING& newPassword) {
    // An empty password maps to an empty digest, not to the digest of zero bytes, so it matches a
    // row whose MD5_PASSWD is empty.
    const STRING oldDigest = oldPassword.isEmpty() ? STRING() : passwordDigest(oldPassword);
    const STRING newDigest = newPassword.isEmpty() ? STRING() : passwordDigest(newPassword);
    if (oldDigest.compare(currentUser.md5Password) != 0) throw Exception("Old password does not match.");
    auto update = newQuery(databaseName, "update user_tab set MD5_PASSWD = :newPassword where id = :user_id ");
    update->ParamByName("newPassword").AsString(newDigest);
    update->ParamByName("user_id").AsInteger(currentUser.id);
    update->ExecSQL();
    currentUser.md5Password = newDigest;
}

}  // namespace vok::vcl
