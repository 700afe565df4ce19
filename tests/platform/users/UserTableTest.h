/*
 * A gtest fixture over DbTest that gives each test the same starting point. SetUp runs the base
 * setup and then clears the global currentUser and userCache. TearDown clears them again before
 * the base teardown. Tests fill user_tab, u_member and acls through the helpers, each a
 * parameterized insert run at once, and read results back as text with rowsOf.
 */
#pragma once
// A fresh planner database on each backend, with helpers that write user, membership and
// rights rows, and the process-wide login state reset before every test.
#include <string>

#include "tests/platform/db/DbTestEnvironment.h"
#include "platform/users/users.h"

class UserTableTest : public DbTest {
protected:
    // Database name that every call under test is given.
    static constexpr const char* db = "OrvellarDB";

    void SetUp() override {
        DbTest::SetUp();
        // Reset after the base setup, so that a login or cached row from an earlier test cannot
        // answer for rows this test writes.
        vok::vcl::currentUser = vok::vcl::UserOrGroup();
        vok::vcl::userCache.clear();
    }
    void TearDown() override {
        vok::vcl::currentUser = vok::vcl::UserOrGroup();
        vok::vcl::userCache.clear();
        DbTest::TearDown();
    }

    // A user (type 0) or group (type 1) row; an empty digest is stored as null.
    void addRow(int id, int type, const char* name, int permissions = 1, const char* digest = "", int department = 0) {
        auto q =
            query({"insert into user_tab (id, type, username, permissions, md5_passwd, department) "
                   "values (:id, :type, :name, :perms, :digest, :dept)"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("type").AsInteger(type);
        q->ParamByName("name").AsUtf8(name);
        q->ParamByName("perms").AsInteger(permissions);
        // Only the first character is tested: any non-empty digest is bound, and the empty one is
        // cleared to null.
        if (*digest)
            q->ParamByName("digest").AsUtf8(digest);
        else
            q->ParamByName("digest").Clear();
        // Department 0 stands for none and is written as null.
        if (department)
            q->ParamByName("dept").AsInteger(department);
        else
            q->ParamByName("dept").Clear();
        q->ExecSQL();
    }
    void addUser(int id, const char* name, int permissions = 1, const char* digest = "", int department = 0) {
        addRow(id, 0, name, permissions, digest, department);
    }
    void addGroup(int id, const char* name, int department = 0) { addRow(id, 1, name, 0, "", department); }

    void member(int group, int memberId) {
        ints("insert into u_member (group_id, member_id) values (:a, :b)", group, memberId);
    }
    void grant(int owner, int user, int permissions) {
        auto q = query({"insert into acls (orvellar_id, user_id, permissions) values (:a, :b, :c)"});
        q->ParamByName("a").AsInteger(owner);
        q->ParamByName("b").AsInteger(user);
        q->ParamByName("c").AsInteger(permissions);
        q->ExecSQL();
    }

    // The rows of a query as "a,b;c,d;".
    std::string rowsOf(const char* sql) {
        auto q = query({sql});
        std::string out;
        for (q->Open(); !q->Eof(); q->Next()) {
            for (int i = 0; i < q->FieldCount(); ++i) out += q->Fields(i).AsUtf8() + ",";
            // Overwrites the comma after the last field, so each row ends in ';' and a query with
            // no rows gives an empty string.
            out.back() = ';';
        }
        return out;
    }

private:
    void ints(const char* sql, int a, int b) {
        auto q = query({sql});
        q->ParamByName("a").AsInteger(a);
        q->ParamByName("b").AsInteger(b);
        q->ExecSQL();
    }
};
