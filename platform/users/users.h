#pragma once
// The logged-in user, the process-wide cache of user and group rows, and the lookups that
// fill it. Every function names the database connection its short-lived queries run on.
// Not thread-safe: all of it belongs to the GUI thread.
#include <cstdint>
#include <string>
#include <vector>

#include "vok/SortedArray.h"
#include "platform/db/Exception.h"
#include "vok/md5.h"
#include "platform/users/UserOrGroup.h"

namespace vok::vcl {

// A login name that more than one user or group row bears: which of them is meant is unknown,
// so the login is refused until an administrator renames all but one.
class AmbiguousUserName : public Exception {
public:
    AmbiguousUserName(const std::string& name, const std::vector<int>& ids);
};

using UserCache = SortedArray<UserOrGroup, UserCompare>;

// The record of the logged-in user; id 0 before any login.
extern UserOrGroup currentUser;
// Copies of every row read since the last password login.
extern UserCache userCache;

// 32 characters "0123456789ABCDEF", the high nibble of each byte first.
STRING md5ToHex(const std::uint8_t digest[md5DigestLength]);
// The text in Windows-1252 when every character has a code there (so that the library's
// case-folding applies), else as it is (UTF-8).
STRING windows1252WherePossible(const STRING& text);
// The stored form of a password: the MD5 hex of its Windows-1252 bytes where every character
// has one, else of its UTF-8 bytes. The empty password gives the digest of zero bytes.
STRING passwordDigest(const STRING& password);

// Cache first, then the table. Not found: record.id is 0, its other fields unchanged.
void getUserById(const std::string& databaseName, int id, UserOrGroup& record);
void getUserByName(const std::string& databaseName, const STRING& name, UserOrGroup& record);
// The ids of every user and group row bearing this name, compared without regard to case as
// the cache compares it, in ascending order.
std::vector<int> idsNamed(const std::string& databaseName, const STRING& name);
// Raises AmbiguousUserName when more than one row bears the name: nobody may log in with it.
void checkUniqueUserName(const std::string& databaseName, const STRING& name);

// Empties the cache and fills it with every user (not group) row.
void loadAllUsers(const std::string& databaseName);
// Rows of type 0; groups do not count.
int countUsers(const std::string& databaseName);

}  // namespace vok::vcl
