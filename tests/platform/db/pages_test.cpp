// A statement read a page at a time, on both backends: every row comes once and in the
// statement's order, earliest or latest first, whatever ties and nulls a page ends in; the
// dataset's own writes succeed after another connection wrote between pages; moving, finding,
// bookmarks and a refresh reach over pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DbTestEnvironment.h"
#include "shownRecords.h"
#include "platform/db/Exception.h"

namespace {

// The shape of the appointment list: a join that leaves the project name null for rows
// without a project.
constexpr const char* kList =
    "select orvella.*, project.name as ProjectName from orvella left OUTER JOIN Project on (Project.ID = "
    "Orvella.Project) where Orvella.userId = :theUser order by Orvella.enddate, Orvella.startdate, project.name, "
    "Orvella.title";
// The same list the latest first, as the activity list orders.
constexpr const char* kLatestFirst =
    "select orvella.*, project.name as ProjectName from orvella left OUTER JOIN Project on (Project.ID = "
    "Orvella.Project) where Orvella.userId = :theUser order by Orvella.enddate desc, Orvella.startdate desc, "
    "project.name desc, Orvella.title desc";

std::vector<OrderKey> listKeys(bool descending = false) {
    return {{"Orvella.enddate", "ENDDATE", false, descending},
            {"Orvella.startdate", "STARTDATE", false, descending},
            {"project.name", "ProjectName", true, descending},
            {"Orvella.title", "TITLE", false, descending},
            {"Orvella.id", "ID", false, descending}};
}

struct Row {
    Timestamp start, end;
    int project = 0;  // 0: none
    std::string title;
};

}  // namespace

class PagesTest : public DbTest {
protected:
    static constexpr int kRows = 2600;  // pages of 1000, 1000 and the rest

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        exec("insert into project (id, name) values (1, 'Alpha'), (2, 'beta'), (3, 'Gamma')");
    }

    // The user's rows 1..count made by row(i), and a row of another user.
    void fill(const std::function<Row(int)>& row, int count = kRows) {
        exec("delete from orvella");
        auto q = query(
            {"insert into orvella (id, userid, startdate, enddate, project, title) values (:id, :user, :start, :end, "
             ":project, :title)"});
        db_->StartTransaction();
        for (int i = 1; i <= count + 1; ++i) {
            const Row r = row(i);
            q->ParamByName("id").AsInteger(i);
            q->ParamByName("user").AsInteger(i <= count ? 7 : 8);
            q->ParamByName("start").AsTimestamp(r.start);
            q->ParamByName("end").AsTimestamp(r.end);
            if (r.project)
                q->ParamByName("project").AsInteger(r.project);
            else
                q->ParamByName("project").Clear();
            q->ParamByName("title").AsUtf8(r.title);
            q->ExecSQL();
        }
        db_->Commit();
    }

    // The list read a page at a time (or, for comparing, in one statement ordered the same).
    std::unique_ptr<TQuery> list(bool inPages = true, bool latestFirst = false) {
        const std::string sql = latestFirst ? kLatestFirst : kList;
        auto q = query({inPages ? sql.c_str() : (sql + (latestFirst ? ", Orvella.id desc" : ", Orvella.id")).c_str()});
        if (inPages) q->ReadInPages(listKeys(latestFirst));
        q->ParamByName("theUser").AsInteger(7);
        return q;
    }

    // The ids from the current record to the end.
    static std::vector<int> idsOn(TQuery& q) {
        std::vector<int> ids;
        for (; !q.Eof(); q.Next()) ids.push_back(q.FieldByName("ID").AsInteger());
        return ids;
    }
    // The user's ids in the list's order, read now in one statement.
    std::vector<int> stored(bool latestFirst = false) {
        auto q = list(false, latestFirst);
        q->Open();
        return idsOn(*q);
    }
};
ORV_BOTH_BACKENDS(PagesTest);

TEST_P(PagesTest, EveryRowComesOnceInTheStatementsOrderWhateverTheKeysHoldWhereAPageEnds) {
    auto day = [](int d, int minute = 0) {
        return Timestamp{2024, 3, 1 + d % 28, minute / 60 % 24, minute % 60, 0, 0};
    };
    struct Case {
        const char* name;
        std::function<Row(int)> row;
    } cases[] = {
        {"one tie on the dates: project (null among them), title and id decide",
         [&](int i) {
             return Row{day(1), day(2), i % 4, i % 3 ? "Termin" : "Besprechung"};
         }},
        {"ties of seven rows, every third without a project",
         [&](int i) {
             return Row{day(i / 7 / 96, i / 7 % 96 * 15), day(i / 7 / 96, i / 7 % 96 * 15 + 30), i % 3 ? 1 + i % 2 : 0,
                        i % 2 ? "b" : "a"};
         }},
        {"no ties, the same start on different ends",
         [&](int i) {
             return Row{day(0), day(i / 96, i % 96 * 15), i % 5 == 0 ? 0 : 1 + i % 3, "Termin " + std::to_string(i)};
         }},
    };
    for (const auto& c : cases) {
        fill(c.row);
        for (bool latestFirst : {false, true}) {
            SCOPED_TRACE(latestFirst ? "latest first" : "earliest first");
            const std::vector<int> expected = stored(latestFirst);
            ASSERT_EQ(expected.size(), static_cast<std::size_t>(kRows)) << c.name;
            auto q = list(true, latestFirst);
            q->Open();
            EXPECT_EQ(q->BufferCount(), 1000) << c.name << ": the first page only";
            EXPECT_FALSE(q->AllFetched()) << c.name;
            EXPECT_EQ(idsOn(*q), expected) << c.name;
            EXPECT_TRUE(q->AllFetched()) << c.name;
            // Read again as a grid reads it: in steps, and then the rest at once.
            q->Close();
            q->Open();
            q->FetchRecords(1500);
            EXPECT_EQ(q->BufferCount(), 2000) << c.name;
            q->Last();
            EXPECT_EQ(shownRecords(*q), kRows) << c.name;
            std::vector<int> buffered;
            for (int i = 0; i < q->BufferCount(); ++i) buffered.push_back(q->FieldByName("ID").ValueAt(i).integer()[0]);
            EXPECT_EQ(buffered, expected) << c.name;
        }
    }
}

// A statement left open would hold SQLite's read snapshot: after another program wrote, the
// list's own write would fail. Pages hold nothing between them.
TEST_P(PagesTest, TheListsOwnWritesSucceedAfterAnotherConnectionWroteBetweenPages) {
    fill([](int i) {
        return Row{Timestamp{2024, 3, 1 + i / 100, i % 24, 0, 0, 0}, Timestamp{2024, 3, 1 + i / 100, i % 24, 30, 0, 0},
                   0, "Termin " + std::to_string(i)};
    });
    auto q = list();
    q->RequestLive(true);
    q->UpdateTable("orvella");
    q->Open();
    ASSERT_FALSE(q->AllFetched());
    const auto other = otherConnection("Other");
    execOn("Other", "update orvella set title = 'von nebenan' where id = 2500");
    execOn("Other",
           "insert into orvella (id, userid, startdate, enddate, title) values (5000, 7, '2024-04-01 "
           "08:00:00.000', '2024-04-01 09:00:00.000', 'neu von nebenan')");
    execOn("Other", "delete from orvella where id = 2400");
    ASSERT_TRUE(q->Locate("ID", {FieldValue(3)}));
    q->Delete();
    ASSERT_TRUE(q->Locate("ID", {FieldValue(5)}));
    q->Edit();
    q->FieldByName("LOCATION").AsUtf8("eigener Ort");
    q->Post();
    EXPECT_EQ(scalar("select location from orvella where id = 5"), "eigener Ort");
    EXPECT_EQ(scalar("select count(*) from orvella where id = 3"), "0");
    q->First();
    EXPECT_EQ(idsOn(*q), stored()) << "every row once, the other connection's among them";
    ASSERT_TRUE(q->Locate("ID", {FieldValue(2500)}));
    EXPECT_EQ(q->FieldByName("TITLE").AsUtf8(), "von nebenan");
}

TEST_P(PagesTest, AnEditOrDeleteStaysRightOverThePagesNotReadYet) {
    fill([](int i) {
        return Row{Timestamp{2024, 3, 1 + i / 100, i % 24, 0, 0, 0}, Timestamp{2024, 3, 1 + i / 100, i % 24, 30, 0, 0},
                   i % 2, "Termin"};
    });
    auto q = list();
    q->RequestLive(true);
    q->UpdateTable("orvella");
    q->Open();
    const std::vector<int> before = stored();
    // The first row moved behind every other: shown once, where it was edited.
    q->Edit();
    q->FieldByName("ENDDATE").AsTimestamp(Timestamp{2025, 1, 1, 0, 0, 0, 0});
    q->Post();
    q->First();
    std::vector<int> ids = idsOn(*q);
    EXPECT_EQ(ids.size(), before.size());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), before[0]), 1);
    // The last row of a first page deleted: the next row comes from the page after it.
    q->Close();
    q->Open();
    q->GotoBufferIndex(999);
    const int deleted = q->FieldByName("ID").AsInteger();
    q->Delete();
    EXPECT_FALSE(q->AllFetched()) << "a delete reads no further than the next row";
    const std::vector<int> after = stored();
    ASSERT_EQ(after.size(), before.size() - 1);
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), after[999]);
    q->First();
    ids = idsOn(*q);
    EXPECT_EQ(ids, after);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), deleted), 0);
}

TEST_P(PagesTest, FindingAndRefreshReachOverPages) {
    fill([](int i) {
        return Row{Timestamp{2024, 3, 1 + i / 100, 8, 0, 0, 0}, Timestamp{2024, 3, 1 + i / 100, 9, 0, 0, 0}, i % 4,
                   "Termin " + std::to_string(i % 10)};
    });
    const std::vector<int> expected = stored();
    auto q = list();
    q->Open();
    ASSERT_TRUE(q->Locate("ID", {FieldValue(expected[2400])}));
    EXPECT_EQ(q->BufferIndex(), 2400);
    EXPECT_FALSE(q->Locate("ID", {FieldValue(99999)}));
    EXPECT_EQ(q->BufferIndex(), 2400) << "a row not found leaves the cursor";
    q->Refresh();
    EXPECT_EQ(q->BufferIndex(), 2400);
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), expected[2400]);
    q->Close();
    q->Open();
    ASSERT_TRUE(q->Locate("ID", {FieldValue(expected[1500])}));
    ASSERT_TRUE(q->Locate("ID", {FieldValue(expected[0])}));
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), expected[0]);
    EXPECT_EQ(q->Lookup("ID", {FieldValue(expected[2599])}, "TITLE").text()[0],
              "Termin " + std::to_string(expected[2599] % 10));
}

TEST_P(PagesTest, AStatementThatDoesNotEndInItsKeysOrderIsRefused) {
    fill([](int) { return Row{Timestamp{2024, 3, 1, 8, 0, 0, 0}, Timestamp{2024, 3, 1, 9, 0, 0, 0}, 0, "T"}; }, 3);
    struct Case {
        const char* sql;
    } cases[] = {
        {"select * from orvella where userid = :theUser"},
        {"select * from orvella where userid = :theUser order by startdate"},
        {"select * from orvella where userid = :theUser order by enddate, title, startdate"},
        {"select userid, max(enddate) as enddate from orvella group by userid order by enddate"},
    };
    for (const auto& c : cases) {
        auto q = query({c.sql});
        q->ReadInPages(listKeys());
        if (q->Params().Count() > 0) q->ParamByName("theUser").AsInteger(7);
        EXPECT_THROW(q->Open(), EDatabaseError) << c.sql;
        EXPECT_FALSE(q->Active()) << c.sql;
    }
    // The keys' own order given in full, written in another case and spacing, is the same order.
    auto q =
        query({"select * from orvella left outer join project on (project.id = orvella.project) where "
               "orvella.userid = :theUser ORDER BY orvella.ENDDATE ,orvella.startdate, project.name, "
               "orvella.title, orvella.id"});
    q->ReadInPages({{"Orvella.enddate", "ENDDATE", false},
                    {"Orvella.startdate", "STARTDATE", false},
                    {"project.name", "NAME", true},
                    {"Orvella.title", "TITLE", false},
                    {"Orvella.id", "ID", false}});
    q->ParamByName("theUser").AsInteger(7);
    q->Open();
    EXPECT_EQ(shownRecords(*q), 3);
}
