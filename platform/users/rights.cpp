/*
 * Maintains u_rights, the flattened list of every group a user reaches, and answers rights
 * questions from it. refreshUserRights deletes the user's rows and starts walkGroups. walkGroups
 * reads each group's direct memberships through readGroupIds, inserts one row per newly reached
 * group and recurses into groups found in user_tab, carrying a set so that each group is visited
 * once. getRights reads acls through u_rights. getNextId takes the next id from a column's
 * maximum.
 */
#include "platform/users/rights.h"

#include <set>

#include "platform/users/dbQuery.h"
#include "platform/users/users.h"

namespace vok::vcl {

void readGroupIds(const std::string& databaseName, const UserOrGroup& record, PODarray<int>& ids) {
    ids.clear();
    auto query = newQuery(databaseName, "select group_id from u_member where member_id = :theUser");
    query->ParamByName("theUser").AsInteger(record.id);
    for (query->Open(); !query->Eof(); query->Next()) ids.push(query->Fields(0).AsInteger());
    // The department is added last, and only when no membership row already names it, so it is not
    // listed twice.
    if (record.department != 0 && ids.findLastElement(record.department) < 0) ids.push(record.department);
}

namespace {

// One level of the walk. A group already reached is skipped as its second insert would fail,
// so a cycle of groups ends even where the table has no unique key.
void walkGroups(const std::string& databaseName, UserOrGroup& user, const UserOrGroup& group, std::set<int>& reached) {
    STRING text = user.groupIds;
    PODarray<int> ids;
    readGroupIds(databaseName, group, ids);
    for (const int g : ids) {
        if (!reached.insert(g).second) continue;
        try {
            auto insert =
                newQuery(databaseName, "insert into u_rights ( user_id, group_id ) values( :theUser, :theGroup )");
            insert->ParamByName("theUser").AsInteger(user.id);
            insert->ParamByName("theGroup").AsInteger(g);
            insert->ExecSQL();
            // With text "3" and g = 7, text becomes "3,7".
            if (!text.isEmpty()) text += ',';
            text += std::to_string(g).c_str();
            UserOrGroup member;
            getUserById(databaseName, g, member);
            // A group id with no user_tab row keeps its u_rights row and its place in the list,
            // but it is not walked further.
            if (member.id == 0) continue;
            // The recursive call appends to user.groupIds, so the list so far is stored there
            // first and read back into text afterwards.
            user.groupIds = text;
            walkGroups(databaseName, user, member, reached);
            text = user.groupIds;
        } catch (const std::exception&) {
            // This group is given up (a pair that exists already, a lookup that failed); the
            // others still count.
        }
    }
    user.groupIds = text;
}

}  // namespace

void refreshUserRights(const std::string& databaseName, UserOrGroup& user, const UserOrGroup& group) {
    // Only the top-level call, with the same record as user and group, clears the old rows; with a
    // different group the walk only adds to them.
    if (user.id == group.id) {
        auto erase = newQuery(databaseName, "delete from u_rights where user_id = :userId");
        erase->ParamByName("userId").AsInteger(user.id);
        erase->ExecSQL();
    }
    std::set<int> reached;
    walkGroups(databaseName, user, group, reached);
}

int getRights(const std::string& databaseName, const UserOrGroup& loggedIn, int userId) {
    // -1 sets every bit, granting every right.
    if ((loggedIn.permissions & permSystemAdministration) != 0 || userId == loggedIn.id) return -1;
    auto query = newQuery(databaseName,
                          "select permissions from acls where orvellar_id = :theID and (user_id = :theUser1 or "
                          "user_id in (select group_id from u_rights where user_id = :theUser2))");
    query->ParamByName("theID").AsInteger(userId);
    query->ParamByName("theUser1").AsInteger(loggedIn.id);
    query->ParamByName("theUser2").AsInteger(loggedIn.id);
    int rights = 0;
    // The rows for the user and for each of his groups are combined by OR: 0x1 from one and 0x2
    // from another give 0x3.
    for (query->Open(); !query->Eof(); query->Next()) rights |= query->Fields(0).AsInteger();
    return rights;
}

int getNextId(const std::string& databaseName, const char* table, const char* column, const char* condition) {
    std::string sql = std::string("select max(") + column + ") from " + table;
    if (condition && *condition) sql += std::string(" where ") + condition;
    auto query = newQuery(databaseName, sql);
    query->UniDirectional(true);
    query->Open();
    return query->Eof() ? 1 : query->Fields(0).AsInteger() + 1;
}

}  // namespace vok::vcl
