// The recorder's window under test: offscreen, with the seam answering the dialogs and a clock
// that stands still, and settings and files in a private folder per test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "mobil/Mobilefrm.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "platform/app/TApplication.h"
#include "platform/settings/TRegistry.h"
#include "tests/vok/TemporaryDirectory.h"

// One QApplication and one application object for the whole test program.
class RecorderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_RUNTIME_DIR", runtime_.getRoot().c_str(), 1);
        qt_ = std::make_unique<QApplication>(argc_, argv_);
        application_ = std::make_unique<TApplication>();
        application_->Title("Mobile Zeiterfassung");
    }
    void TearDown() override {
        application_.reset();
        qt_.reset();
    }

private:
    TemporaryDirectory runtime_;
    int argc_ = 1;
    char name_[5] = "test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> qt_;
    std::unique_ptr<TApplication> application_;
};

inline ::testing::Environment* const recorderEnvironment = ::testing::AddGlobalTestEnvironment(new RecorderEnvironment);

class RecorderTest : public ::testing::Test {
protected:
    static constexpr const char* key = "\\Software\\vok\\Orvellar";
    // Three tasks offered, one without a project that is not; in file order, not sorted.
    static constexpr const char* tasks =
        "\"PROJECT\",\"TITLE\",\"ID\"\r\n"
        "\"Kunde B\",\"Wartung\",\"18\"\r\n"
        "\"\",\"Pflege\",\"19\"\r\n"
        "\"Kunde A\",\"Angebot\",\"17\"\r\n"
        "\"kunde a\",\"Zeichnung\",\"20\"\r\n";
    inline static const std::string activityHeader = "ID,PROJECT,TITLE,START_TIME\r\n";

    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", dir.path("config").c_str(), 1);
        // A fresh account's home: no documents folder yet.
        std::filesystem::create_directory(home);
        if (const char* before = std::getenv("HOME")) keptHome = before;
        ::setenv("HOME", home.c_str(), 1);
        script.setNow({2001, 7, 3, 8, 5, 9, 0});
        script.setTickCount(1000000);
    }
    void TearDown() override {
        form.reset();
        if (keptHome)
            ::setenv("HOME", keptHome->c_str(), 1);
        else
            ::unsetenv("HOME");
        for (const std::string& problem : script.problems()) ADD_FAILURE() << problem;
    }

    // The settings a previous run left: the task file, the activity file, a running task.
    void settings(bool withTaskFile, bool withActivityFile, std::optional<int> currentTask = std::nullopt) {
        writeFile(taskPath, tasks);
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(key, true));
        if (withTaskFile) registry.WriteString("TaskFile", vok::STRING::fromUtf8(taskPath));
        if (withActivityFile) registry.WriteString("ActivityFile", vok::STRING::fromUtf8(activityPath));
        if (currentTask) registry.WriteInteger("currentTask", *currentTask);
    }
    std::optional<std::string> setting(const char* name) const {
        TRegistry registry;
        if (!registry.OpenKeyReadOnly(key) || !registry.ValueExists(name)) return std::nullopt;
        return registry.ReadString(name).toStdString();
    }
    std::optional<int> currentTaskSetting() const {
        TRegistry registry;
        if (!registry.OpenKeyReadOnly(key) || !registry.ValueExists("currentTask")) return std::nullopt;
        return registry.ReadInteger("currentTask");
    }

    // The program starts: the window is made and shown.
    TMobileForm& start() {
        form.reset();  // the last run's window is gone before the next one starts
        form = std::make_unique<TMobileForm>();
        form->show();
        return *form;
    }
    std::vector<std::string> offered() const {
        std::vector<std::string> texts;
        for (int i = 0; i < form->TasksComboBox->count(); ++i)
            texts.push_back(form->TasksComboBox->itemText(i).toStdString());
        return texts;
    }
    void at(int hour, int minute, int second) { script.setNow({2001, 7, 3, hour, minute, second, 0}); }
    std::string activity() const { return readFile(activityPath); }

    TemporaryDirectory dir;
    const std::string taskPath = dir.path("Tasks.csv");
    const std::string activityPath = dir.path("Activity.csv");
    const std::string home = dir.path("home");
    std::optional<std::string> keptHome;
    ScriptedSeam script;
    SeamOverride seamInForce{script};
    std::unique_ptr<TMobileForm> form;
};
