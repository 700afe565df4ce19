/*
 * Tests the task-list reader and the ordering it uses. CompareTasks is checked on entries that
 * differ only in their display text. readTaskList is fed CSV text through a string stream and
 * checked for which rows it keeps and in what order, how it fills each entry, that it replaces
 * what the list held, and how it counts skipped rows by reason. The helpers build a bare entry,
 * reduce a list to its IDs, and read a whole text into a fresh list.
 */
#include "mobil/TaskList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Only the display text is set, so the cases below compare on it alone.
TASK_ENTRY withDisplay(const char* display) {
    TASK_ENTRY entry;
    entry.display = display;
    return entry;
}

std::vector<int> idsOf(const TaskEntries& entries) {
    std::vector<int> ids;
    for (const TASK_ENTRY& e : entries) ids.push_back(e.id);
    return ids;
}

// The skipped-line counts readTaskList returns are dropped here; only the tests that check them
// call it directly.
TaskEntries read(const std::string& text) {
    std::istringstream in(text);
    TaskEntries entries;
    readTaskList(in, entries);
    return entries;
}

const char* const header = "\"PROJECT\",\"TITLE\",\"ID\"\r\n";

}  // namespace

// The byte case fixes the sign: 'Z' is 0x5A and 0xC4 read as unsigned is 196, so "Zoo" comes
// first; read as a signed char, 0xC4 would be negative and sort before it.
TEST(CompareTasks, OrdersBytesAsUnsignedCharacters) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"B - x", "a - x"},    // upper case before lower case
        {"Kunde", "Kunde A"},  // a text before a longer one it begins
        {"Zoo", "\xC4rger"},   // bytes above 0x7F after ASCII
        {"", "a"},
        {"Kunde A - Angebot", "Kunde A - Wartung"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " < " + c.after);
        EXPECT_LT(CompareTasks(withDisplay(c.before), withDisplay(c.after)), 0);
        EXPECT_GT(CompareTasks(withDisplay(c.after), withDisplay(c.before)), 0);
    }
    EXPECT_EQ(CompareTasks(withDisplay("Kunde A"), withDisplay("Kunde A")), 0);
}

// In the first case the display texts start "Kunde A", "Kunde B" and "kunde a"; 'K' is 0x4B and
// 'k' is 0x6B, giving 17, 18, 20. In the quoted-separator case ',' (0x2C) sorts before ';' (0x3B),
// so 18 comes before 17.
TEST(ReadTaskList, KeepsCompleteRowsInDisplayOrder) {
    const struct {
        const char* name;
        std::string text;
        std::vector<int> ids;
    } cases[] = {
        {"sorted by bytes",
         std::string(header) + "\"kunde a\",\"Zeichnung\",\"20\"\r\n\"Kunde B\",\"Wartung\",\"18\"\r\n"
                               "\"Kunde A\",\"Angebot\",\"17\"\r\n",
         {17, 18, 20}},
        {"a row without project or title is skipped",
         std::string(header) +
             "\"\",\"Pflege\",\"18\"\r\n\"Kunde A\",\"Angebot\",\"17\"\r\n\"Kunde C\",\"\",\"19\"\r\n",
         {17}},
        {"a last line without line end is read as well",
         std::string(header) + "\"Kunde A\",\"Angebot\",\"17\"\r\n\"Kunde B\",\"Wartung\",\"18\"",
         {17, 18}},
        {"LF line ends and unquoted fields", "PROJECT,TITLE,ID\nKunde B,Wartung,18\nKunde A,Angebot,4\n", {4, 18}},
        {"fields found by name in any order and case",
         "\"id\",\"Title\",\"project\"\r\n\"17\",\"Angebot\",\"Kunde A\"\r\n",
         {17}},
        {"a separator inside quotes belongs to the text",
         std::string(header) + "\"Kunde, B\",\"Wartung\",\"18\"\r\n\"Kunde; A\",\"Angebot\",\"17\"\r\n",
         {18, 17}},
        {"only the header", header, {}},
        {"nothing at all", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(read(c.text)), c.ids);
    }
}

// All four combinations of line end and final break must yield both tasks, and the title of the
// last row must carry no trailing CR or LF.
TEST(ReadTaskList, TheLastTaskCountsWithOrWithoutItsLineEnd) {
    for (const std::string end : {"\r\n", "\n"}) {
        for (const bool finalBreak : {true, false}) {
            SCOPED_TRACE((end == "\n" ? "LF" : "CR LF") + std::string(finalBreak ? ", final break" : ", none"));
            const std::string text = "\"PROJECT\",\"TITLE\",\"ID\"" + end + "\"Kunde A\",\"Angebot\",\"17\"" + end +
                                     "\"Kunde B\",\"Wartung\",\"18\"" + (finalBreak ? end : "");
            const TaskEntries entries = read(text);
            EXPECT_EQ(idsOf(entries), (std::vector<int>{17, 18}));
            ASSERT_EQ(entries.getCount(), 2u);
            EXPECT_STREQ(entries[1].title.c_str(), "Wartung") << "no line end left in the last field";
        }
    }
}

// A doubled quote in the file becomes one quote, and the two backslashes in the file become one.
// The byte 0xC4 stays raw in project, while display holds it as the two UTF-8 bytes C3 84.
TEST(ReadTaskList, FillsEveryFieldOfAnEntry) {
    const TaskEntries entries = read(std::string(header) + "\"Kunde \xC4\",\"Angebot \"\"neu\"\" C:\\\\x\",\"17\"\r\n");
    ASSERT_EQ(entries.getCount(), 1u);
    EXPECT_EQ(entries[0].id, 17);
    EXPECT_STREQ(entries[0].project.c_str(), "Kunde \xC4");
    EXPECT_STREQ(entries[0].title.c_str(), "Angebot \"neu\" C:\\x");
    EXPECT_EQ(entries[0].display.toStdString(), "Kunde \xC3\x84 - Angebot \"neu\" C:\\x");
}

// A second read must clear the first result rather than append to it.
TEST(ReadTaskList, ReplacesWhatTheListHeld) {
    TaskEntries entries;
    std::istringstream first(std::string(header) + "\"Kunde A\",\"Angebot\",\"17\"\r\n");
    readTaskList(first, entries);
    std::istringstream second(std::string(header) + "\"Kunde B\",\"Wartung\",\"18\"\r\n");
    readTaskList(second, entries);
    EXPECT_EQ(idsOf(entries), std::vector<int>{18});
}

// Each bad line is written twice between two good rows, so every expected count doubles. A total
// of 2 shows that each line falls into exactly one bucket. -2147483649, one below the smallest
// int, counts as badId, while 99999999999 counts as hugeId.
TEST(ReadTaskList, LinesWhoseIdNamesNoTaskAreSkippedAndCountedTheOthersRead) {
    const struct {
        const char* name;
        std::string line;
        int withoutId, badId, hugeId;
    } cases[] = {
        {"empty", "\"Kunde C\",\"Pflege\",\"\"\r\n", 1, 0, 0},
        {"letters", "\"Kunde C\",\"Pflege\",\"abc\"\r\n", 0, 1, 0},
        {"a number and letters", "\"Kunde C\",\"Pflege\",\"1x\"\r\n", 0, 1, 0},
        {"zero, which marks a stop record", "\"Kunde C\",\"Pflege\",\"0\"\r\n", 0, 1, 0},
        {"negative", "\"Kunde C\",\"Pflege\",\"-4\"\r\n", 0, 1, 0},
        {"below the smallest number", "\"Kunde C\",\"Pflege\",\"-2147483649\"\r\n", 0, 1, 0},
        {"too large", "\"Kunde C\",\"Pflege\",\"99999999999\"\r\n", 0, 0, 1},
        {"bytes of no text", "\x01\xff\xfe,\x80\x81\r\n", 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(std::string(header) + "\"Kunde B\",\"Wartung\",\"18\"\r\n" + c.line + c.line +
                              "\"Kunde A\",\"Angebot\",\"17\"\r\n");
        TaskEntries entries;
        const SkippedTaskLines skipped = readTaskList(in, entries);
        EXPECT_EQ(idsOf(entries), (std::vector<int>{17, 18})) << "every good task is offered";
        EXPECT_EQ(skipped.withoutId, 2 * c.withoutId);
        EXPECT_EQ(skipped.badId, 2 * c.badId);
        EXPECT_EQ(skipped.hugeId, 2 * c.hugeId);
        EXPECT_EQ(skipped.total(), 2);
    }
    // A file without an ID column names no task at all.
    std::istringstream noIds("\"PROJECT\",\"TITLE\"\r\n\"Kunde A\",\"Angebot\"\r\n");
    TaskEntries entries;
    // With no ID column, the single data row is counted as withoutId and nothing is kept.
    EXPECT_EQ(readTaskList(noIds, entries).withoutId, 1);
    EXPECT_EQ(entries.getCount(), 0u);
}
