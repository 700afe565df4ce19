#pragma once
// One row of the user table (a user or a group) with the groups it belongs to, and the
// comparator the user cache is kept in order by.
#include "vok/STRING.h"

class TDataSet;

namespace vok::vcl {

struct UserOrGroup {
    int id = 0;    // 0: no user (not found, or the login failed)
    int type = 0;  // 0 user, 1 group
    STRING userName;
    STRING md5Password;  // 32 upper-case hexadecimal digits, or empty
    STRING groupIds;     // every group reached, "3,7"; filled only by refreshUserRights
    int department = 0;  // a group the row belongs to besides its memberships; 0 none
    int permissions = 0;

    // Copies the row the dataset stands on; groupIds becomes empty.
    void readFields(TDataSet& dataSet);
    // Opens the dataset and reads its first row; without a row only id becomes 0. Closes it.
    void loadFirst(TDataSet& dataSet);
};

// Orders cache entries by name (without regard to case) or by id (descending). Negative:
// the element orders before the key.
struct UserCompare {
    bool byName = false;
    int operator()(const UserOrGroup& element, const UserOrGroup& key) const;
};

}  // namespace vok::vcl
