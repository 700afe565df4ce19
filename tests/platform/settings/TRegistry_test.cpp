/*
 * These tests check TRegistry, which keeps registry-style keys as sections of a settings file
 * under configHome()/vok that SetUp deletes before each test. A TRegistry opens one key at a time,
 * either read-only or writable and optionally creating it, then reads, writes and deletes typed
 * values. Values are integers, booleans stored as integers, and strings. Values survive across
 * objects because each one goes through the file. formatSettings and parseSettings give its text
 * form, and two child processes writing at once must not lose each other's values.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/settings/TRegistry.h"
#include "tests/platform/ChildProcess.h"

namespace {

// file() shows this key is stored as a file named after its last part, inside the vok folder.
const char key[] = "\\Software\\vok\\Orvellar";

// Each test starts without any settings file.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::remove_all(configHome() + "/vok"); }
    std::string file() const { return configHome() + "/vok/Orvellar.ini"; }
};

// With no file, neither open succeeds, so reads return their default and a write throws. Nothing
// is created on disk.
TEST_F(RegistryTest, MissingKeyFailsReadOnlyAndCreatesNothing) {
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKeyReadOnly(key));
    EXPECT_FALSE(reg.OpenKey(key, false));
    EXPECT_FALSE(reg.ValueExists("Database"));
    EXPECT_EQ(reg.ReadInteger("Database", 7), 7);
    EXPECT_THROW(reg.WriteInteger("Database", 1), ERegistryException);
    EXPECT_FALSE(std::filesystem::exists(configHome() + "/vok"));
}

// The block ends the first object, so the second object reads only what reached the file.
// Characters the file syntax uses ('=', '\\', newline, CR, brackets) must round-trip unchanged.
TEST_F(RegistryTest, ValuesKeepTheirTypeAcrossObjects) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteInteger("Database", 2);
        reg.WriteInteger("Negative", -5);
        reg.WriteBool("MobileServer", true);
        reg.WriteString("TaskFile", vok::STRING::fromUtf8("/home/jörg/Aufgaben.csv"));
        reg.WriteString("Odd", vok::STRING::fromUtf8("a=b\\c\nzweite Zeile\r[x]"));
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    EXPECT_EQ(reg.ReadInteger("Database"), 2);
    EXPECT_EQ(reg.ReadInteger("Negative"), -5);
    EXPECT_TRUE(reg.ReadBool("MobileServer"));
    EXPECT_EQ(reg.ReadString("TaskFile").toStdString(), "/home/jörg/Aufgaben.csv");
    EXPECT_EQ(reg.ReadString("Odd").toStdString(), "a=b\\c\nzweite Zeile\r[x]");
    // Read-only: nothing may be written.
    EXPECT_THROW(reg.WriteBool("MobileServer", false), ERegistryException);
}

// A value of another type exists yet reads as absent. The string "8080" is not parsed as an
// integer.
TEST_F(RegistryTest, ValueOfAnotherTypeReadsAsMissing) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString("ServerPort", vok::STRING::fromUtf8("8080"));
    reg.WriteInteger("TaskFile", 3);
    EXPECT_TRUE(reg.ValueExists("ServerPort"));
    EXPECT_EQ(reg.ReadInteger("ServerPort", -1), -1);
    EXPECT_FALSE(reg.ReadBool("ServerPort"));
    EXPECT_EQ(reg.ReadString("TaskFile", vok::STRING::fromUtf8("none")).toStdString(), "none");
}

// WriteBool(true) stores 1. ReadBool is true for any non-zero integer, such as 42, and 0 reads
// false even when the default is true.
TEST_F(RegistryTest, BooleanIsAnIntegerAndAnyNonZeroIsTrue) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteBool("InfoMinimize", true);
    EXPECT_EQ(reg.ReadInteger("InfoMinimize"), 1);
    reg.WriteInteger("InfoMinimize", 42);
    EXPECT_TRUE(reg.ReadBool("InfoMinimize"));
    reg.WriteInteger("InfoMinimize", 0);
    EXPECT_FALSE(reg.ReadBool("InfoMinimize", true));
}

// DeleteValue reports true only when a value was actually removed.
TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger("currentTask", 17);
    reg.WriteInteger("ServerPort", 8080);
    EXPECT_TRUE(reg.DeleteValue("currentTask"));
    EXPECT_FALSE(reg.DeleteValue("currentTask"));
    EXPECT_FALSE(reg.ValueExists("currentTask"));
    EXPECT_EQ(reg.ReadInteger("ServerPort"), 8080);
}

// OpenKey on the same object switches keys. The subkey's Database is a separate value in its own
// section, so the main key still reads 1.
TEST_F(RegistryTest, SubkeysAreSectionsOfTheSameFile) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger("Database", 1);
    EXPECT_FALSE(reg.OpenKeyReadOnly(std::string(key) + "\\Sub"));
    ASSERT_TRUE(reg.OpenKey(std::string(key) + "\\Sub", true));
    reg.WriteInteger("Database", 2);
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    EXPECT_EQ(reg.ReadInteger("Database"), 1);
    EXPECT_TRUE(reg.KeyExists(std::string(key) + "\\Sub"));
}

// Empty keys, keys with only one or two parts, ".." and a '/' inside a part are all refused.
TEST_F(RegistryTest, KeysThatNameNoFileAreRefused) {
    for (const char* bad : {"", "\\Software", "\\Software\\vok", "\\Software\\..\\x", "\\Software\\a/b\\c"}) {
        TRegistry reg;
        EXPECT_FALSE(reg.OpenKey(bad, true)) << bad;
    }
}

TEST_F(RegistryTest, FileAndFolderArePrivate) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger("Database", 0);
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((configHome() + "/vok").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Lines without '=' are skipped, CRLF endings are accepted and "dword:" marks an integer. An
// unparsable or nine-digit integer drops that value, and the unclosed "[Sub" does not spoil
// earlier values.
TEST_F(RegistryTest, HandEditedFileIsReadLeniently) {
    std::filesystem::create_directories(configHome() + "/vok");
    std::ofstream(file()) << "garbage line\r\nDatabase=dword:00000002\r\nPlain=text as it is\n"
                          << "Bad=dword:xyz\nTooLong=dword:123456789\n[Sub\n";
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    EXPECT_EQ(reg.ReadInteger("Database"), 2);
    EXPECT_EQ(reg.ReadString("Plain").toStdString(), "text as it is");
    EXPECT_FALSE(reg.ValueExists("Bad"));
    EXPECT_FALSE(reg.ValueExists("TooLong"));
}

// Section and value names with '=', brackets and backslashes, line breaks, an empty string and the
// largest int32 must survive formatting and parsing.
TEST(SettingsText, FormatAndParseAreInverse) {
    SettingsContent content;
    content[""]["Database"] = SettingsValue{std::int32_t{-1}};
    content[""]["name=with[odd]\\chars"] = SettingsValue{std::string("line\nbreak")};
    content["Sub\\Key]x"]["Empty"] = SettingsValue{std::string()};
    content["Sub\\Key]x"]["Max"] = SettingsValue{std::int32_t{2147483647}};
    EXPECT_EQ(parseSettings(formatSettings(content)), content);
}

// Two programs write different values at the same moment, many times over.
ORV_TEST_CHILD(writeMany) {
    // Exit code 2 marks a key that would not open. Each child writes 200 names prefixed by its
    // argument.
    TRegistry reg;
    if (!reg.OpenKey(key, true)) return 2;
    for (int i = 0; i < 200; ++i) reg.WriteInteger(args.at(0).toStdString() + std::to_string(i), i);
    return 0;
}

// Both children run at once. All 400 values must be there afterwards, so neither write may drop
// names the other process added in between.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceKeepEachOthersValues) {
    auto a = startChild("writeMany", {"planner"});
    auto b = startChild("writeMany", {"recorder"});
    ASSERT_TRUE(a->waitForFinished(60000));
    ASSERT_TRUE(b->waitForFinished(60000));
    ASSERT_EQ(a->exitCode(), 0);
    ASSERT_EQ(b->exitCode(), 0);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(reg.ReadInteger("planner" + std::to_string(i), -1), i);
        EXPECT_EQ(reg.ReadInteger("recorder" + std::to_string(i), -1), i);
    }
}

}  // namespace
