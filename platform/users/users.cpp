/*
 * Holds the logged-in user and a sorted cache of user rows, and turns names and passwords into the
 * forms stored in user_tab. getUserById and getUserByName build a query, put the key into the
 * record and pass both to lookUp. lookUp resorts the cache by id or by name and returns a cached
 * copy when there is one; otherwise it reads the query's first row and caches it. The name checks
 * read every row and compare without regard to case after the same Windows-1252 conversion.
 */
#include "platform/users/users.h"

#include <algorithm>

#include "platform/db/TQuery.h"
#include "vok/charset.h"
#include "platform/users/dbQuery.h"

namespace vok::vcl {

UserOrGroup currentUser;
UserCache userCache(UserCompare(), 32);

STRING md5ToHex(const std::uint8_t digest[md5DigestLength]) {
    static const char hex[] = "0123456789ABCDEF";
    char text[2 * md5DigestLength];
    for (std::size_t i = 0; i < md5DigestLength; ++i) {
        // Example: byte 0x3C gives '3' from the high nibble, then 'C' from the low one.
        text[2 * i] = hex[digest[i] >> 4];
        text[2 * i + 1] = hex[digest[i] & 0xF];
    }
    // text has no terminator, so its length is passed explicitly.
    return STRING(text, static_cast<int>(sizeof text));
}

namespace {

// Puts the cache in the comparator's order and finds the record's key there.
int findInCache(bool byName, const UserOrGroup& key) {
    UserCompare& compare = userCache.getComparator();
    // The cache has a single comparator, so its mode is switched before each sort; the sort is
    // needed because the cache may last have been ordered by the other key.
    compare.byName = byName;
    std::sort(userCache.begin(), userCache.end(),
              [&compare](const UserOrGroup& a, const UserOrGroup& b) { return compare(a, b) < 0; });
    return userCache.find(key);
}

// The cached row, or the query's first row (then cached); not found: id 0.
void lookUp(bool byName, TQuery& query, UserOrGroup& record) {
    const int at = findInCache(byName, record);
    if (at >= 0) {
        record = userCache[static_cast<std::uint32_t>(at)];
        return;
    }
    record.loadFirst(query);
    // Only rows that were found are cached, so a failed lookup goes to the table again the next
    // time.
    if (record.id != 0) userCache.insert(record);
}

}  // namespace

STRING windows1252WherePossible(const STRING& text) {
    switch (text.getCharset()) {
        case CHARSET_UTF8: {
            bool lacking = false;
            STRING ansi = decodeUTF8(text, &lacking);
            // If any character has no Windows-1252 code, the whole text stays in UTF-8; no mixed
            // result is produced.
            return lacking ? text : ansi;
        }
        case CHARSET_OEM:
            return text.convertCharset(CHARSET_ANSI);
        default:
            return text;
    }
}

// Hashed over the bytes the password had where it was first set.
STRING passwordDigest(const STRING& password) {
    const STRING bytes = windows1252WherePossible(password);
    std::uint8_t digest[md5DigestLength];
    md5(bytes.c_str(), bytes.length(), digest);
    return md5ToHex(digest);
}

void getUserById(const std::string& databaseName, int id, UserOrGroup& record) {
    auto query = newQuery(databaseName, "select * from user_tab where id = :theId");
    query->ParamByName("theId").AsInteger(id);
    // The id goes into the record because findInCache searches with the record itself; a miss ends
    // with id 0, set by loadFirst.
    record.id = id;
    lookUp(false, *query, record);
}

void getUserByName(const std::string& databaseName, const STRING& name, UserOrGroup& record) {
    auto query = newQuery(databaseName, "select * from user_tab where username = :theName");
    query->ParamByName("theName").AsString(name);
    // The converted name is the cache key and, on a miss, stays in the record.
    record.userName = windows1252WherePossible(name);
    lookUp(true, *query, record);
}

AmbiguousUserName::AmbiguousUserName(const std::string& name, const std::vector<int>& ids)
    : Exception([&] {
          std::string list;
          // ids {3, 7} give the list "3, 7".
          for (int id : ids) list += (list.empty() ? "" : ", ") + std::to_string(id);
          return "Der Name \"" + name + "\" geh\xc3\xb6rt mehreren Benutzern oder Gruppen (IDs " + list +
                 "); die Anmeldung ist nicht m\xc3\xb6glich, bis ein Administrator sie umbenennt.";
      }()) {}

std::vector<int> idsNamed(const std::string& databaseName, const STRING& name) {
    const CI_STRING wanted(windows1252WherePossible(name));
    auto query = newQuery(databaseName, "select id, username from user_tab order by id");
    std::vector<int> ids;
    for (query->Open(); !query->Eof(); query->Next())
        if (wanted.compare(query->Fields(1).AsString()) == 0) ids.push_back(query->Fields(0).AsInteger());
    return ids;
}

void checkUniqueUserName(const std::string& databaseName, const STRING& name) {
    const std::vector<int> ids = idsNamed(databaseName, name);
    if (ids.size() > 1) throw AmbiguousUserName(name.toStdString(), ids);
}

void loadAllUsers(const std::string& databaseName) {
    userCache.clear();
    auto query = newQuery(databaseName, "select * from user_tab u where u.type = 0 order by username");
    for (query->Open(); !query->Eof(); query->Next()) {
        UserOrGroup row;
        row.readFields(*query);
        userCache.insert(row);
    }
}

int countUsers(const std::string& databaseName) {
    auto query = newQuery(databaseName, "select count(*) from user_tab where type = 0");
    query->Open();
    return query->Eof() ? 0 : query->Fields(0).AsInteger();
}

}  // namespace vok::vcl
