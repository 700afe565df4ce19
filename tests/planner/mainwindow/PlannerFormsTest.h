#pragma once
// The planner's application-wide forms as the program entry makes them, on a fixture
// database of each backend reached through the planner's own connection.
#include <memory>

#include "tests/platform/db/DbTestEnvironment.h"
#include "planner/mainwindow/PlannerForms.h"
#include "platform/app/TApplication.h"
#include "platform/users/users.h"

class PlannerFormsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        usePlannersConnection();
        resetLogin();
        application_ = std::make_unique<TApplication>();
        forms_ = std::make_unique<PlannerForms>();
        main().database.open("ORVELLA", std::nullopt);
    }
    void TearDown() override {
        forms_.reset();
        application_.reset();
        resetLogin();
        DbTest::TearDown();
    }

    TMainForm& main() { return *forms_->MainForm; }
    static void resetLogin() {
        vok::vcl::currentUser = vok::vcl::UserOrGroup();
        vok::vcl::userCache.clear();
    }

    std::unique_ptr<TApplication> application_;
    std::unique_ptr<PlannerForms> forms_;
};
