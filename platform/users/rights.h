#pragma once
// Group memberships, the derived table of effective memberships (u_rights), the rights one
// user holds on another's data, and the next free id of a table.
#include <string>

#include "vok/Array.h"
#include "platform/users/UserOrGroup.h"

namespace vok::vcl {

// Rights bits on an owner's data (acls.PERMISSIONS).
enum : int {
    rightReadEntries = 0x1,
    rightWriteEntries = 0x2,
    rightReadRules = 0x10,
    rightWriteRules = 0x20,
    rightReadActivities = 0x100,
    rightWriteActivities = 0x200,
};
// Bits of user_tab.PERMISSIONS.
enum : int {
    permLoginEnabled = 0x1,
    permGroupAdministration = 0x2,
    permUserAdministration = 0x4,
    permSystemAdministration = 0x8,
};

// The groups the record is a direct member of: its u_member rows, then its department.
void readGroupIds(const std::string& databaseName, const UserOrGroup& record, PODarray<int>& ids);

// Rebuilds user's u_rights rows (call with the user as both arguments): every group reached
// through memberships and departments, depth first, each once; user.groupIds lists them.
void refreshUserRights(const std::string& databaseName, UserOrGroup& user, const UserOrGroup& group);

// The rights loggedIn holds on the data of userId: -1 for his own data or for a system
// administrator, else the OR of the acls rows granted to him or to his groups.
int getRights(const std::string& databaseName, const UserOrGroup& loggedIn, int userId);

// The highest value of column in table + 1; 1 for an empty table. Only names fixed in the
// program may be passed; condition (may be null) is appended as a where clause.
int getNextId(const std::string& databaseName, const char* table, const char* column, const char* condition = nullptr);

}  // namespace vok::vcl
