/*
 * Tests the holiday calendar: Easter and Mother's Day dates, names and working-day shares of the
 * built-in rows, counting working days, and how the holidays file is created, parsed and refused.
 * The library keeps one global table; the Holidays fixture clears it with initHolidayTable before
 * and after every test, and each test calls loadHolidays on a file in its own TemporaryDirectory
 * before lookups. A missing file is written from the 32 built-in rows, an existing one is read as
 * it stands, and a path that cannot be read gives the built-in rows and is left untouched.
 */
#include "vok/holidays.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include <unistd.h>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TemporaryDirectory.h"
#include "Unprivileged.h"
#include "vok/STRING_BUFFER.h"

namespace {

namespace fs = std::filesystem;
namespace chr = std::chrono;

// Easter Sunday by the anonymous Gregorian algorithm (Meeus, Jones, Butcher),
// a different derivation from the library's, as a day of the year.
int referenceEasterDayOfYear(int year) {
    // Worked for 2024: a = 10, b = 20, c = 24, h = 4, l = 5, m = 0, so month = 123 / 31 = 3 and
    // day = 123 % 31 + 1 = 31, which is 31 March.
    const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    const chr::sys_days easter(chr::year(year) / month / day);
    // Counted from 1 January: 31 March 2024 lies 90 days later in a leap year, giving day 91.
    return int((easter - chr::sys_days(chr::year(year) / 1 / 1)).count()) + 1;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    // Splits on '\n' only, so a final newline adds no empty line and a '\r' stays part of its
    // line.
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// Names come in table order, so comparisons check both which rows were kept and their order.
std::vector<std::string> tableNames() {
    std::vector<std::string> names;
    const auto& table = vok::getHolidayTable();
    for (std::uint32_t i = 0; i < table.getCount(); ++i) {
        names.push_back(table[i].name);
    }
    return names;
}

// Every test starts with an empty table and a private directory.
class Holidays : public ::testing::Test {
protected:
    // Clearing on both ends keeps one test's rows from reaching the next through the global table.
    void SetUp() override { vok::initHolidayTable(); }
    void TearDown() override { vok::initHolidayTable(); }

    std::string file() const { return directory.path("xholidays.dat"); }
    void load() const { vok::loadHolidays(directory.string("xholidays.dat")); }
    // Overwrites the file each time and then loads it, so one test can try several contents in
    // turn.
    void loadContent(const std::string& content) const {
        writeFile(file(), content);
        load();
    }

    TemporaryDirectory directory;
};

// ASSERT stops at the first year that disagrees instead of reporting every later one.
TEST(HolidayDates, EasterAgreesWithAnIndependentComputus) {
    for (int year = 1900; year <= 2100; ++year) {
        ASSERT_EQ(vok::getEasterDayOfYear(year), referenceEasterDayOfYear(year)) << year;
    }
}

TEST(HolidayDates, EasterAndMothersDay) {
    struct Case {
        int year, easterDay, easterMonth, mothersDay;
    };
    const Case cases[] = {
        {2024, 31, 3, 12}, {2025, 20, 4, 11},
        {2000, 23, 4, 14}, {2008, 23, 3, 4},  // Whit Sunday on the second Sunday of May: the first Sunday instead
        {2019, 21, 4, 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vok::getEasterDayOfYear(c.year), vok::dayOfYear(c.easterDay, c.easterMonth, c.year)) << c.year;
        EXPECT_EQ(vok::getMothersDayOfYear(c.year), vok::dayOfYear(c.mothersDay, 5, c.year)) << c.year;
    }
}

// Names and working-day shares of the built-in rows.
TEST_F(Holidays, BuiltinNamesAndFactors) {
    // No file exists yet, so this load writes the built-in rows and uses them. A factor of 0 means
    // no work and 1 a full day; the Nikolaus row gives 0 on a Saturday and 1 on a Friday, and a
    // named day such as Rosenmontag can still count as 1.
    load();
    struct Case {
        int day, month, year;
        const char* name;
        double factor;
    };
    const Case cases[] = {
        {1, 1, 2025, "Neujahr", 0},
        {6, 1, 2025, "Hl. Drei Könige", 0},
        {12, 2, 2024, "Rosenmontag", 1},
        {3, 3, 2025, "Rosenmontag", 1},
        {5, 3, 2025, "Aschermittwoch", 1},
        {30, 3, 2025, "Begin Sommerzeit", 0},
        {17, 4, 2025, "Gründonnerstag", 1},
        {18, 4, 2025, "Karfreitag", 0},
        {20, 4, 2025, "Ostersonntag", 0},
        {21, 4, 2025, "Ostermontag", 0},
        {1, 5, 2025, "Maifeiertag", 0},
        {11, 5, 2025, "Muttertag", 0},
        {4, 5, 2008, "Muttertag", 0},
        {11, 5, 2008, "Pfingstsonntag", 0},
        {29, 5, 2025, "Christi Himmelfahrt", 0},
        {9, 6, 2025, "Pfingstmontag", 0},
        {19, 6, 2025, "Fronleichnam", 0},
        {15, 8, 2025, "Maria Himmelfahrt", 0},
        {3, 10, 2025, "Tag der Einheit", 0},
        {26, 10, 2025, "Ende Sommerzeit", 0},
        {1, 11, 2025, "Allerheiligen", 0},  // a Saturday
        {1, 11, 2027, "Allerheiligen", 0},  // a Monday
        {16, 11, 2025, "Volkstrauertag", 0},
        {19, 11, 2025, "Buß- und Bettag", 0},
        {23, 11, 2025, "Totensonntag", 0},
        {30, 11, 2025, "1. Advent", 0},
        {6, 12, 2025, "Nikolaus", 0},  // a Saturday
        {6, 12, 2024, "Nikolaus", 1},  // a Friday
        {7, 12, 2025, "2. Advent", 0},
        {14, 12, 2025, "3. Advent", 0},
        {21, 12, 2025, "4. Advent", 0},
        {24, 12, 2025, "Hl. Abend", 0.5},
        {24, 12, 2023, "Hl. Abend", 0},  // also the fourth Sunday of Advent: the earlier row wins
        {25, 12, 2025, "1. Weihnachtstag", 0},
        {26, 12, 2025, "2. Weihnachtstag", 0},
        {27, 12, 2025, "", 0},
        {31, 12, 2025, "Silvester", 0.5},
        {16, 12, 2025, "", 1},
        {2, 1, 2025, "", 1},
    };
    for (const auto& c : cases) {
        const vok::Date date(c.day, c.month, c.year);
        const vok::STRING name = vok::getHolidayName(date);
        EXPECT_STREQ(name.c_str(), c.name) << c.day << "." << c.month << "." << c.year;
        EXPECT_EQ(vok::getWorkingTimeFactor(date), c.factor) << c.day << "." << c.month << "." << c.year;
        // The overload given the day number must agree with the one that works it out from the
        // date.
        EXPECT_EQ(vok::getWorkingTimeFactor(date, date.dayNumber()), c.factor);
    }
    EXPECT_EQ(vok::getHolidayName(vok::Date(6, 1, 2025)).getCharset(), vok::CHARSET_UTF8);
}

TEST_F(Holidays, CountWorkingDays) {
    load();
    struct Case {
        vok::Date start, end;
        double days;
    };
    // The end date is not counted: 22 to 29 December 2025 gives Monday and Tuesday 1 each,
    // Christmas Eve 0.5, the two holidays and the weekend 0, total 2.5, while 29 to 29 gives 0, as
    // does an end before the start.
    const Case cases[] = {
        {{22, 12, 2025}, {29, 12, 2025}, 2.5}, {{15, 12, 2025}, {22, 12, 2025}, 5}, {{14, 4, 2025}, {22, 4, 2025}, 4},
        {{1, 12, 2025}, {1, 1, 2026}, 20},     {{1, 1, 2025}, {1, 1, 2026}, 247},   {{29, 12, 2025}, {29, 12, 2025}, 0},
        {{30, 12, 2025}, {29, 12, 2025}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vok::countWorkingDays(c.start, c.end), c.days)
            << int(c.start.day) << "." << int(c.start.month) << "." << c.start.year;
    }
}

// Scoped numeric locale; restores "C".
struct NumericLocale {
    // active is false when the locale is not installed; the destructor sets "C" in every case, not
    // the locale in force before.
    explicit NumericLocale(const char* name) : active(std::setlocale(LC_NUMERIC, name) != nullptr) {}
    ~NumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
    bool active;
};

TEST_F(Holidays, MissingFileIsCreatedAndReadsBackUnderEveryLocale) {
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        NumericLocale numeric(locale);
        if (!numeric.active) {
            continue;  // the locale is not installed
        }
        // Removed and cleared so this load has to write the file anew under the current locale.
        fs::remove(file());
        vok::initHolidayTable();
        load();
        const auto written = lines(readFile(file()));
        ASSERT_EQ(written.size(), 32u);
        // Each line holds seven comma-separated fields ending in the name; the factor keeps its
        // '.' under the German locale too, so the written file does not follow LC_NUMERIC.
        EXPECT_EQ(written[0], "0,1,1,0,7,0.000000,Neujahr");
        EXPECT_EQ(written[1], "0,6,1,0,7,0.000000,Hl. Drei Könige");
        EXPECT_EQ(written[2], "0,1,4,-7,0,1.000000,Begin Sommerzeit");
        EXPECT_EQ(written[9], "0,24,12,0,7,0.500000,Hl. Abend");
        EXPECT_EQ(written[16], "0,25,12,-39,0,0.000000,Buß- und Bettag");
        EXPECT_EQ(written[20], "1,0,0,-48,7,1.000000,Rosenmontag");
        EXPECT_EQ(written[31], "2,0,0,0,7,0.000000,Muttertag");
        const auto builtinNames = tableNames();
        ASSERT_EQ(builtinNames.size(), 32u);

        // A second start reads the file and gives the same rows and answers.
        vok::initHolidayTable();
        load();
        EXPECT_EQ(tableNames(), builtinNames);
        const auto& table = vok::getHolidayTable();
        EXPECT_EQ(table[9].factor, 0.5);
        // Row 2 reads back as offset -7 and weekday 0, the fourth and fifth fields of written[2].
        EXPECT_EQ(table[2].offset, -7);
        EXPECT_EQ(table[2].weekday, 0);
        EXPECT_EQ(vok::countWorkingDays(vok::Date(22, 12, 2025), vok::Date(29, 12, 2025)), 2.5);
        const vok::STRING name = vok::getHolidayName(vok::Date(6, 1, 2025));
        EXPECT_STREQ(name.c_str(), "Hl. Drei Könige");
        EXPECT_EQ(name.getCharset(), vok::CHARSET_UTF8);
    }
}

TEST_F(Holidays, ExistingFileIsReadNotRewritten) {
    // A file that exists is used as it stands: its single row replaces every built-in row and its
    // bytes must stay unchanged.
    const std::string content = "0,2,1,0,7,0.5,Zweiter\n";
    loadContent(content);
    EXPECT_EQ(tableNames(), std::vector<std::string>{"Zweiter"});
    EXPECT_EQ(vok::getWorkingTimeFactor(vok::Date(2, 1, 2025)), 0.5);
    EXPECT_EQ(readFile(file()), content);
}

TEST_F(Holidays, LinesOfEveryShape) {
    struct Case {
        const char* label;
        std::string content;
        std::vector<std::string> names;
    };
    // A line needs all seven fields, though the name may be empty and keeps every comma after the
    // sixth. A byte-order mark, CR LF endings, blank lines and a last line without newline are
    // accepted; types 3 and -1, dates no year has and out-of-range fields drop only their own
    // line.
    const Case cases[] = {
        {"byte-order mark, CR LF and blank lines",
         "\xEF\xBB\xBF"
         "0,1,1,0,7,0,Neujahr\r\n\r\n   \r\n0,2,1,0,7,0.5,Zwei\r\n",
         {"Neujahr", "Zwei"}},
        {"malformed lines do not derail the next",
         "abc\n0,1,1\n,,,,,,\n0,3,1,0,7,0,Drei\nx0,4,1,0,7,0,Vier\n0,4,1,0,7,0.5\n0,5,1,0,7,0,Fünf",
         {"Drei", "Fünf"}},
        {"unknown types", "3,1,1,0,7,0,X\n-1,1,1,0,7,0,Y\n1,0,0,0,7,0,Ostern\n", {"Ostern"}},
        {"fixed dates that exist in no year",
         "0,30,2,0,7,0,A\n0,1,13,0,7,0,B\n0,32,1,0,7,0,C\n0,0,5,0,7,0,D\n0,29,2,0,7,0,Schalttag\n",
         {"Schalttag"}},
        {"fields out of range",
         "0,1,1,0,8,0,W\n0,1,1,40000,7,0,O\n0,1,1,0,7,nan,N\n0,300,1,0,7,0,T\n0,1,1,0,7,0,Ok\n",
         {"Ok"}},
        {"blanks and signs as the C scanner accepts them",
         " 0, 1,+1,-7, 0, 1.5e0,Name, with comma\n",
         {"Name, with comma"}},
        {"empty name", "0,1,1,0,7,0,\n", {""}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        vok::initHolidayTable();
        loadContent(c.content);
        EXPECT_EQ(tableNames(), c.names);
    }
    vok::initHolidayTable();
    loadContent(" 0, 1,+1,-7, 0, 1.5e0,Name, with comma\n");
    // The blanks and plus sign of that shape are read as the C scanner reads them, giving month 1,
    // offset -7 and factor 1.5.
    const auto& row = vok::getHolidayTable()[0];
    EXPECT_EQ(row.month, 1);
    EXPECT_EQ(row.offset, -7);
    EXPECT_EQ(row.factor, 1.5);
}

TEST_F(Holidays, LongNamesAreCutAndMarkedByTheirCharacterSet) {
    struct Case {
        std::string name;
        std::string kept;
        int charset;
    };
    // Names keep at most 63 bytes, and a UTF-8 character crossing that limit is dropped whole: 62
    // letters plus a two-byte character make 64, so only the ASCII part stays, while 61 plus two
    // make 63 and fit. The mark follows the kept bytes; bytes that are no UTF-8 are marked
    // Windows-1252.
    const Case cases[] = {
        {std::string(100, 'x'), std::string(63, 'x'), vok::CHARSET_ASCII},
        // A UTF-8 name is cut before a character that would not fit whole.
        {std::string(62, 'a') + "ö", std::string(62, 'a'), vok::CHARSET_ASCII},
        {std::string(61, 'a') + "ö", std::string(61, 'a') + "ö", vok::CHARSET_UTF8},
        {"K\xF6nige", "K\xF6nige", vok::CHARSET_ANSI},
        {std::string(70, '\xE4'), std::string(63, '\xE4'), vok::CHARSET_ANSI},
    };
    for (const auto& c : cases) {
        vok::initHolidayTable();
        // The row after the long one must still load, so cutting the name must not swallow the
        // next line.
        loadContent("0,7,1,0,7,0," + c.name + "\n0,8,1,0,7,0,Next\n");
        ASSERT_EQ(vok::getHolidayTable().getCount(), 2u);
        const vok::STRING name = vok::getHolidayName(vok::Date(7, 1, 2025));
        EXPECT_EQ(std::string(name.c_str()), c.kept);
        EXPECT_EQ(name.getCharset(), c.charset) << c.kept;
        EXPECT_STREQ(vok::getHolidayName(vok::Date(8, 1, 2025)).c_str(), "Next");
    }
}

TEST_F(Holidays, LeapDayRowMatchesOnlyInLeapYears) {
    loadContent("0,29,2,0,7,0,Schalttag\n");
    EXPECT_STREQ(vok::getHolidayName(vok::Date(29, 2, 2024)).c_str(), "Schalttag");
    // In 2025 neither neighbour of the missing 29 February matches; a failed search returns the
    // row count, here 1.
    EXPECT_EQ(vok::findHoliday(vok::Date(28, 2, 2025)), 1u);
    EXPECT_EQ(vok::findHoliday(vok::Date(1, 3, 2025)), 1u);
    // 24 February to 3 March 2025, end excluded: Monday to Friday make 5 and the weekend adds
    // nothing.
    EXPECT_EQ(vok::countWorkingDays(vok::Date(24, 2, 2025), vok::Date(3, 3, 2025)), 5);
}

TEST_F(Holidays, EmptyFileIsLoadedOnce) {
    // An empty file gives an empty table, and rewriting the file later changes nothing, since
    // lookups do not read it again; 1 January 2025 then counts as a full working day.
    loadContent("");
    EXPECT_STREQ(vok::getHolidayName(vok::Date(1, 1, 2025)).c_str(), "");
    writeFile(file(), "0,1,1,0,7,0,Neujahr\n");
    EXPECT_STREQ(vok::getHolidayName(vok::Date(1, 1, 2025)).c_str(), "");
    EXPECT_EQ(vok::getWorkingTimeFactor(vok::Date(1, 1, 2025)), 1);
}

TEST_F(Holidays, UnreadablePathIsNeverOverwritten) {
    // A directory at the path cannot be read as the file; loading falls back to the built-in rows
    // and must leave the directory in place.
    fs::create_directory(file());
    load();
    EXPECT_EQ(vok::getHolidayTable().getCount(), 32u);
    EXPECT_TRUE(fs::is_directory(file()));

    // Run unprivileged so the permissions set below really keep the file from being opened.
    asUnprivilegedUser(directory.getRoot(), [&] {
        fs::remove(file());
        writeFile(file(), "0,2,1,0,7,0,Zweiter\n");
        fs::permissions(file(), fs::perms::none);
        vok::initHolidayTable();
        load();
        EXPECT_EQ(vok::getHolidayTable().getCount(), 32u);
        // Read rights come back first so the check can see the content was not replaced.
        fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(readFile(file()), "0,2,1,0,7,0,Zweiter\n");
    });
}

// Only a regular file of at most 1 MiB is read. Anything else gives the built-in rows at once,
// as an unreadable file does, and is left as it is: a FIFO nobody writes to (opening it for
// reading would wait forever), a link to an endless device, a link that leads nowhere, a file
// of more than 1 MiB.
TEST_F(Holidays, OnlyASmallRegularFileIsRead) {
    const std::string row = "0,2,1,0,7,0,Zweiter\n";
    std::string big = row;
    // Whole rows of 20 bytes are added until the text passes 1 << 20 bytes.
    while (big.size() <= (1u << 20)) {
        big += row;
    }
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        std::uint32_t rows;
    } cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, 32},
        {"a link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, 32},
        {"more than 1 MiB", [&](const std::string& path) { writeFile(path, big); }, 32},
        {"1 MiB exactly",
         [&](const std::string& path) {
             // The last 52428 whole rows, 1048560 bytes, the most that stays within 1 MiB, and the
             // row count expected to load.
             writeFile(path, big.substr(big.size() - (1u << 20) / row.size() * row.size()));
         },
         std::uint32_t((1u << 20) / row.size())},
        {"a dangling link", [](const std::string& path) { fs::create_symlink(path + ".missing", path); }, 32},
        {"a link loop", [](const std::string& path) { fs::create_symlink(path, path); }, 32},
        {"a link to a small file",
         [&](const std::string& path) {
             writeFile(path + ".target", row);
             fs::create_symlink(path + ".target", path);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vok::initHolidayTable();
        fs::remove(file());
        c.make(file());
        // symlink_status looks at the link itself, so comparing after loading shows whether the
        // path was replaced rather than left as made.
        const auto before = fs::symlink_status(file()).type();
        load();
        EXPECT_EQ(vok::getHolidayTable().getCount(), c.rows);
        EXPECT_EQ(fs::symlink_status(file()).type(), before) << "left as it was";
        EXPECT_FALSE(fileExists(file() + ".missing")) << "nothing written through the link";
        // After a refused file, lookups must still answer from the built-in rows without throwing.
        EXPECT_NO_THROW(vok::getHolidayName(vok::Date(2, 1, 2025)));
    }
}

TEST_F(Holidays, UncreatableFileStillGivesTheBuiltinRows) {
    // The parent directory does not exist: none is created, and the built-in rows still answer.
    vok::loadHolidays(directory.string("missing/xholidays.dat"));
    EXPECT_EQ(vok::getHolidayTable().getCount(), 32u);
    EXPECT_FALSE(fileExists(directory.path("missing")));
    EXPECT_STREQ(vok::getHolidayName(vok::Date(25, 12, 2025)).c_str(), "1. Weihnachtstag");
}

TEST_F(Holidays, FirstLookupWithoutALoadUsesTheBuiltinRowsAndWritesNoFile) {
    const fs::path previous = fs::current_path();
    // Run in the temporary root, so a file the first lookup wrote to the current folder would show
    // there.
    fs::current_path(directory.getRoot());
    const std::uint32_t index = vok::findHoliday(vok::Date(1, 1, 2025));
    fs::current_path(previous);
    // Index 0 is the first built-in row, the one for 1 January.
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(vok::getHolidayTable().getCount(), 32u);
    EXPECT_TRUE(fs::is_empty(directory.getRoot())) << "nothing written in the current folder";
}

}  // namespace
