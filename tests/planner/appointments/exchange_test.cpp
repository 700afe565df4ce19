// Exchanging appointments with Outlook and the organiser: the dBASE table format on its own,
// then on both backends the exact bytes each export writes for a fixture, the export mark,
// the remembered folders, and what each import makes of outside files.
#include <gtest/gtest.h>


#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "OrvellaEntries.h"
#include "planner/appointments/AppointmentExchange.h"
#include "planner/appointments/Orvellafrm.h"
#include "planner/core/ActivitySettings.h"
#include "planner/exchange/DbfTable.h"
#include "planner/exchange/OrganiserDbf.h"
#include "platform/db/Exception.h"
#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"
#include "platform/app/ProgressWindow.h"
#include "platform/app/SystemInfo.h"
#include "platform/users/rights.h"
#include "tests/platform/ProgressCancel.h"

namespace {

// A field description of the table header as the file holds it.
std::string descriptor(const char* name, char type, int length, int decimals) {
    // Builds the 32 bytes of one field description. The name is padded with NULs to 11 bytes, the
    // type goes at 11, four zero bytes follow, the length goes at 16 and the decimals at 17, and
    // 14 zero bytes close it: 11 + 1 + 4 + 1 + 1 + 14 = 32. Length and decimals each take a single
    // byte, so each must fit in one.
    std::string d(name);
    d.resize(11, '\0');
    d += type;
    d.append(4, '\0');
    d += static_cast<char>(length);
    d += static_cast<char>(decimals);
    d.append(14, '\0');
    return d;
}
// Pads on the left, as number fields are right-aligned. s must not be longer than width, for width
// - s.size() is unsigned.
std::string right(const std::string& s, std::size_t width) { return std::string(width - s.size(), ' ') + s; }
// Pads on the right, as character fields are; the same limit on the length of s holds.
std::string left(const std::string& s, std::size_t width) { return s + std::string(width - s.size(), ' '); }

// One organiser record as the file holds it: day, three times, text.
std::string organiserRecord(const char* day, const char* start, const char* end, const char* alarm,
                            const std::string& text) {
    // The leading space is the record's deletion flag, the byte the reader treats as deleted when
    // it holds '*'. Then come the eight-character day, three numbers 20 wide and 128 characters of
    // text: 1 + 8 + 20 + 20 + 20 + 128 = 197 bytes. day is not padded, so it must be exactly eight
    // characters.
    return " " + std::string(day) + right(start, 20) + right(end, 20) + right(alarm, 20) + left(text, 128);
}

// driver: the language driver, which names the code page of the texts (0x03 Windows-1252).
std::string organiserHeader(char records, int year, int month, int day, char driver = 0x03) {
    // The first twelve header bytes are a leading 0x03, the year as years since 1900, the month,
    // the day, the record count in one byte, three zero bytes, and then two 16-bit little-endian
    // sizes. The header size 0xC1 = 193 is 32 + five 32-byte descriptors + the closing '\r'. The
    // record size 0xC5 = 197 matches what organiserRecord builds.
    std::string h{'\x03',
                  static_cast<char>(year - 1900),
                  static_cast<char>(month),
                  static_cast<char>(day),
                  records,
                  0,
                  0,
                  0,
                  '\xC1',
                  0,
                  '\xC5',
                  0};
    // Twenty zero bytes bring the fixed header to 32 bytes; byte 29 among them then receives the
    // language driver.
    h.append(20, '\0');
    h[29] = driver;
    // The five fields in the order the organiser export writes them; the '\r' after the last one
    // ends the list of descriptions.
    h += descriptor("DATUM", 'D', 8, 0) + descriptor("ANFANG", 'N', 20, 4) + descriptor("ENDE", 'N', 20, 4) +
         descriptor("ALARM", 'N', 20, 4) + descriptor("TEXT", 'C', 128, 0) + "\r";
    return h;
}

// The TEXT field of every record as python's dbfread reads the table, decoding it by the code
// page its header names; one line each.
std::string dbfreadTexts(const std::string& path) {
    // The output goes to a file beside the table, because system() hands back only the exit
    // status.
    const std::string out = path + ".txt";
    // The C++ literal "\\\\n" reaches the shell as \\n inside double quotes, and the shell turns
    // that into \n. Python therefore sees '\n' and writes one line per record, encoded as UTF-8
    // like the strings the tests compare with.
    const std::string command =
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "for r in dbfread.DBF(sys.argv[1]): sys.stdout.buffer.write((r['TEXT'] + '\\\\n').encode('utf-8'))\" " +
        path + " > " + out;
    // A failed or missing Python gives back a message instead of the texts, so the comparison
    // fails and shows the reason.
    if (std::system(command.c_str()) != 0) return "python3-dbfread failed or is not installed";
    return readFile(out);
}

}  // namespace

TEST(DbfTable, ValuesComeBackAsWrittenAndDeletedRecordsAreLeftOut) {
    // Three fields give a record of 1 + 8 + 10 + 5 = 24 bytes, the first byte being the deletion
    // flag.
    const std::vector<DbfField> fields = {{"DAY", 'D', 8, 0}, {"AMOUNT", 'N', 10, 2}, {"NAME", 'C', 5, 0}};
    // This timestamp is the table's own date in the header, not a record value.
    DbfWriter writer(fields, Timestamp{2024, 3, 4, 0, 0, 0, 0});
    // The text is longer than the five-character NAME field, and its non-ASCII characters are
    // single Windows-1252 bytes. The reader hands back the first five characters in UTF-8.
    writer.append({Timestamp{2024, 2, 29, 13, 0, 0, 0}, -12.5,
                   std::string("Gr\xfc\xdf"
                               "e und mehr")});
    // std::monostate stands for an empty value in each of the three columns.
    writer.append({std::monostate{}, std::monostate{}, std::monostate{}});
    writer.append({Timestamp{1999, 12, 31, 0, 0, 0, 0}, 1234567.0, std::string("x")});
    std::string file = writer.bytes();
    // The file is a 32-byte header, three 32-byte descriptions, the terminator byte, three 24-byte
    // records and one end-of-file byte: 32 + 96 + 1 + 72 + 1 = 202.
    ASSERT_EQ(file.size(), 32u + 3 * 32 + 1 + 3 * 24 + 1);
    // Offset 32 + 96 + 1 + 24 = 153 is the start of the second record. All 24 of its bytes, flag
    // included, are spaces, so an empty date, number and text are written as blanks and not as
    // zeros.
    EXPECT_EQ(file.substr(32 + 96 + 1 + 24, 24), "                        ") << "a blank record stays blank";

    std::istringstream in(file);
    DbfReader reader(in);
    ASSERT_EQ(reader.recordCount(), 3u);
    // Only the day of the 13:00 timestamp survives, as a D field holds just its eight digits.
    EXPECT_EQ(reader.date(0, "day"), (Timestamp{2024, 2, 29, 0, 0, 0, 0})) << "names match without regard to case";
    EXPECT_EQ(reader.number(0, "AMOUNT"), -12.5);
    EXPECT_EQ(reader.text(0, "NAME"), "Grüße") << "text is cut to its field";
    // Blank fields read as nullopt for dates and numbers, but as an empty string for text.
    EXPECT_EQ(reader.date(1, "DAY"), std::nullopt);
    EXPECT_EQ(reader.number(1, "AMOUNT"), std::nullopt);
    EXPECT_EQ(reader.text(1, "NAME"), "");
    EXPECT_EQ(reader.number(2, "AMOUNT"), 1234567.0);
    // A field name the table lacks yields an empty string and no exception.
    EXPECT_EQ(reader.text(2, "MISSING"), "");

    // A '*' in the deletion flag of the second record makes the reader skip it. The count drops to
    // two, and index 1 now names what was the third record.
    file[32 + 96 + 1 + 24] = '*';  // the second record deleted
    std::istringstream again(file);
    DbfReader without(again);
    ASSERT_EQ(without.recordCount(), 2u);
    EXPECT_EQ(without.text(1, "NAME"), "x");

    // With two decimals, 12345678.0 needs 11 characters, "12345678.00", one more than AMOUNT's
    // width of 10. append therefore throws instead of cutting the number.
    EXPECT_THROW(writer.append({std::monostate{}, 12345678.0, std::monostate{}}), std::length_error)
        << "a number wider than its field";
}

TEST(DbfTable, DamagedFilesAreRefusedOrReadAsFarAsTheyGo) {
    // One N field of width 4 gives a header of 32 + 32 + 1 = 65 bytes and records of 1 + 4 = 5
    // bytes. With two records and the end-of-file byte, the good file is 65 + 10 + 1 = 76 bytes.
    DbfWriter writer({{"N", 'N', 4, 0}}, Timestamp{2024, 1, 1, 0, 0, 0, 0});
    writer.append({1.0});
    writer.append({2.0});
    const std::string good = writer.bytes();
    // Copies the good file with one byte changed, so each refused case differs from a readable
    // file in one place only.
    auto patched = [&](std::size_t at, char value) {
        std::string f = good;
        f[at] = value;
        return f;
    };
    // Byte 9 is the high byte of the header size: 0x7F turns 65 (0x41) into 0x7F41, far past 76
    // bytes. Byte 10 is the low byte of the record size: 0 leaves no room, 2 is less than the flag
    // plus width 4, and 9 is more than 5. Each case must throw while the reader is being
    // constructed.
    struct Case {
        const char* name;
        std::string file;
    } refused[] = {
        {"empty", ""},
        {"header cut", good.substr(0, 20)},
        {"header size beyond the file", patched(9, '\x7F')},
        {"record size zero", patched(10, 0)},
        {"fields wider than the record", patched(10, 2)},
        {"record wider than its fields", patched(10, 9)},
    };
    for (const auto& c : refused) {
        std::istringstream in(c.file);
        EXPECT_THROW(DbfReader{in}, Exception) << c.name;
    }
    // A field of no length, the record size left as it was: the fields after it would shift.
    DbfWriter two({{"A", 'N', 4, 0}, {"B", 'C', 3, 0}}, Timestamp{2024, 1, 1, 0, 0, 0, 0});
    // Two fields, A of width 4 and B of width 3, so the record size in the header stays 1 + 4 + 3
    // = 8.
    std::string noLength = two.bytes();
    // Offset 32 + 16 is the length byte of the first description. A zero there while the record
    // size stays 8 would put B at the wrong offset, so the reader refuses the file and names field
    // A.
    noLength[32 + 16] = 0;
    std::istringstream in(noLength);
    try {
        DbfReader{in};
        ADD_FAILURE() << "a field of no length is read";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Die dBASE-Datei ist beschädigt (Feld A).");
    }
    // Dropping the last four of the 76 bytes removes the end-of-file byte and three bytes of the
    // second record, leaving two of its five bytes.
    std::istringstream cut(good.substr(0, good.size() - 4));
    DbfReader reader(cut);
    // The partial record is dropped instead of being read with bytes missing, and cutShort() tells
    // the caller that this happened.
    ASSERT_EQ(reader.recordCount(), 1u) << "the record cut short is left out";
    EXPECT_EQ(reader.number(0, "N"), 1.0);
    EXPECT_TRUE(reader.cutShort());
    std::istringstream whole(good);
    // The complete file, end-of-file byte included, is not reported as cut.
    EXPECT_FALSE(DbfReader(whole).cutShort());
}

// Each test starts with three appointments, two of user 7 and one of user 8, with no stored
// folders and with a form opened for user 7. ORV_BOTH_BACKENDS below runs every test once per
// database backend.
class ExchangeTest : public OrvellaTest {
protected:
    void SetUp() override {
        OrvellaTest::SetUp();
        // A skipped backend has no database to fill, so nothing else may run.
        if (IsSkipped()) return;
        // The clock stands at 4 March 12:00, after id 3's 9:45 alarm. The organiser export dates
        // its header from this day.
        script.setNow(march(4, 12));
        // Id 3 has an alarm 15 minutes before its 10:00 start. Its description holds UTF-8
        // umlauts, which the exports must write as Windows-1252.
        add({.id = 3,
             .title = "Besprechung",
             .start = march(4, 10),
             .end = march(4, 11, 30),
             .alarm = march(4, 9, 45),
             .alarmBefore = 15,
             .description = "Tagesordnung f\xc3\xbcr M\xc3\xa4rz"});
        // Id 5 has no alarm, so its exported alarm columns stay empty.
        add({.id = 5, .title = "Zahnarzt", .start = march(5, 8), .end = march(5, 8, 30)});
        // Id 9 belongs to user 8, so no export made for user 7 contains it. It is also the highest
        // id here, and imported() counts only ids above it.
        add({.id = 9, .user = 8, .title = "Fremd", .start = march(5, 9), .end = march(5, 10)});
        // add() is given no location, so id 3's location is set by SQL.
        exec("update orvella set location = 'Raum 4' where id = 3");
        // The folders remembered by an earlier test of this program.
        TRegistry registry;
        // Deleting both stored folders makes each test start from the documents directory,
        // whatever an earlier run left behind.
        if (registry.OpenKey(orvellarKey, true))
            for (const char* value : {"OutlookPath", "CasioPath"}) registry.DeleteValue(value);
        form = std::make_unique<TOrvellaForm>(editDialog, alarmDialog);
        form->setUser(7, "anna", -1);
    }
    void TearDown() override {
        if (!IsSkipped()) {
            // Whatever the script recorded as a problem fails the current test, and this happens
            // before the form is destroyed.
            for (const auto& p : script.problems()) ADD_FAILURE() << p;
        }
        form.reset();
        OrvellaTest::TearDown();
    }

    std::string file(const char* name) { return dir_ + "/" + name; }
    // The export mark is the highest id that an export of this user counted as written; New
    // exports write only rows above it.
    int lastExport() { return form->getLastExport(); }
    // Reads a stored folder back the way the dialogs get it, through presetFolder into initialDir.
    // With nothing stored, the tests expect the documents directory.
    static std::string folderStored(const char* value) {
        FileDialogOptions dialog;
        presetFolder(dialog, value);
        return dialog.initialDir;
    }

    // The imported rows (ids above the fixture's) by start: title, start, end, alarm, lead,
    // unit, location, description.
    std::vector<std::string> imported() {
        // Only user 7's rows with ids above 9, the highest the setup adds, count as imported.
        // Ordering by start makes the result independent of the order of the ids.
        auto q =
            query({"select title, startdate, enddate, alarmdate, alarmbefore, alarmunit, location, description "
                   "from orvella where id > 9 and userid = 7 order by startdate"});
        std::vector<std::string> rows;
        // Characters 5 to 15 of the formatted timestamp are month, day, hour and minute, so
        // "2024-03-07 10:00:00" gives "03-07 10:00". Seconds are cut off, and a NULL gives "-".
        auto when = [&](int i) {
            return q->Fields(i).IsNull() ? std::string("-") : formatTimestamp(q->Fields(i).AsTimestamp()).substr(5, 11);
        };
        // The columns are joined with '|', so an empty lead or location shows up as two bars in a
        // row.
        for (q->Open(); !q->Eof(); q->Next())
            rows.push_back(q->Fields(0).AsUtf8() + "|" + when(1) + "|" + when(2) + "|" + when(3) + "|" +
                           q->Fields(4).AsUtf8() + "|" + q->Fields(5).AsUtf8() + "|" + q->Fields(6).AsUtf8() + "|" +
                           q->Fields(7).AsUtf8());
        return rows;
    }

    TEditDateDialog editDialog;
    TAlarmDialog alarmDialog;
    std::unique_ptr<TOrvellaForm> form;
};
ORV_BOTH_BACKENDS(ExchangeTest);

// These are the eleven columns the Outlook export writes, in this order. The import finds its
// columns by name, so other files may order them differently.
constexpr const char* outlookHeader =
    "\"Betreff\",\"Beginnt am\",\"Beginnt um\",\"Endet am\",\"Endet um\",\"Erinnerung Ein/Aus\",\"Erinnerung am\","
    "\"Erinnerung um\",\"Ort\",\"Kategorien\",\"Beschreibung\"\n";

TEST_P(ExchangeTest, OutlookExportWritesTheListAndRaisesTheMark) {
    const std::string path = file("termine.csv");
    // The next save dialog answers with this path.
    script.expectSaveFile(path);
    // Only user 7's rows come out, so id 9 is left out. Each row gets the category Orvellar, which
    // the import later uses to recognise the planner's own rows.
    exportOutlook(*form, ExportScope::All);
    // Dates are day.month.year and times carry seconds. A row with an alarm writes "Ein" with the
    // alarm's day and time; a row without writes "Aus" and two empty fields. The description's
    // UTF-8 umlauts become single Windows-1252 bytes, and lines end with '\n' alone.
    EXPECT_EQ(readFile(path),
              std::string(outlookHeader) +
                  "\"Besprechung\",\"04.03.2024\",\"10:00:00\",\"04.03.2024\",\"11:30:00\",\"Ein\",\"04.03.2024\","
                  "\"09:45:00\",\"Raum 4\",\"Orvellar\",\"Tagesordnung f\xfcr M\xe4rz\"\n"
                  "\"Zahnarzt\",\"05.03.2024\",\"08:00:00\",\"05.03.2024\",\"08:30:00\",\"Aus\",\"\",\"\",\"\","
                  "\"Orvellar\",\"\"\n");
    // The mark becomes 5, the highest id written.
    EXPECT_EQ(lastExport(), 5);
    // The folder of the chosen file is stored for the next dialog of this kind.
    EXPECT_EQ(folderStored("OutlookPath"), dir_);
    const FileDialogOptions& dialog = script.calls().back().file;
    EXPECT_EQ(dialog.title, "Export...");
    EXPECT_EQ(dialog.defaultExt, "csv");
    EXPECT_EQ(dialog.filterIndex, 2) << "Outlook's entry of the filter list";
    // Before anything is stored, the dialog opens in the documents directory.
    EXPECT_EQ(dialog.initialDir, documentsDirectory()) << "nothing stored before";
    EXPECT_TRUE(dialog.overwritePrompt);

    script.expectSaveFile(path);
    // With the mark at 5, no row lies above it, so only the header is written.
    exportOutlook(*form, ExportScope::New);
    EXPECT_EQ(readFile(path), outlookHeader) << "the mark covers every row";

    // Id 6 lies above the mark, so the next New export writes it alone and moves the mark to 6.
    add({.id = 6, .title = "Neu", .start = march(6, 8), .end = march(6, 9)});
    script.expectSaveFile(path);
    exportOutlook(*form, ExportScope::New);
    EXPECT_EQ(readFile(path),
              std::string(outlookHeader) +
                  "\"Neu\",\"06.03.2024\",\"08:00:00\",\"06.03.2024\",\"09:00:00\",\"Aus\",\"\",\"\",\"\","
                  "\"Orvellar\",\"\"\n");
    EXPECT_EQ(lastExport(), 6);

    // This imports the file just written. Its one row carries the category Orvellar, so it is
    // counted as the planner's own instead of being imported or skipped.
    script.expectOpenFile(path);
    script.expectMessage(
        "0 Termine importiert, 0 übersprungen.\n1 Einträge hat der Planer selbst exportiert; sie wurden übergangen.",
        "Orvellar", MB_ICONINFORMATION);
    importOutlook(*form);
    EXPECT_TRUE(imported().empty()) << "the planner's own rows come back as nothing";
}

TEST_P(ExchangeTest, AllUnderAFilterRaisesTheMarkToItsHighestId) {
    // Id 4 has an effort, and ButtonDatesClick changes the list's filter before the export.
    add({.id = 4, .title = "Aufgabe", .start = march(4, 8), .end = march(9, 8), .effort = 2.0});
    form->ButtonDatesClick();
    script.expectSaveFile(file("termine.csv"));
    exportOutlook(*form, ExportScope::All);
    // The mark after this All export is 5, which lies above the task's id of 4.
    EXPECT_EQ(lastExport(), 5);
    script.expectSaveFile(file("neu.csv"));
    exportOutlook(*form, ExportScope::New);
    // The task lies below the mark, so the New export leaves it out.
    EXPECT_EQ(readFile(file("neu.csv")), outlookHeader) << "the task below the mark is never written";
}

TEST_P(ExchangeTest, ACancelledOrFailedDialogChangesNothing) {
    // An empty path is how the script answers a cancelled dialog. Neither the export nor the
    // import then touches the mark or the stored folders.
    script.expectSaveFile("");
    exportOutlook(*form, ExportScope::All);
    script.expectOpenFile("");
    importOrganiser(*form);
    EXPECT_EQ(lastExport(), 0);
    EXPECT_EQ(folderStored("OutlookPath"), documentsDirectory()) << "none stored";
    EXPECT_EQ(folderStored("CasioPath"), documentsDirectory()) << "none stored";

    // No file can be made in a folder that does not exist. The export reports this with an error
    // message and leaves the mark at 0.
    script.expectSaveFile(dir_ + "/missing/folder.csv");
    script.expectMessage("Die Datei \"" + dir_ + "/missing/folder.csv\" konnte nicht angelegt werden.", "Fehler",
                         MB_ICONERROR);
    exportOutlook(*form, ExportScope::All);
    EXPECT_EQ(lastExport(), 0) << "a file that could not be made leaves the mark";

    // A file that cannot be opened for reading gets no message box; the exception reaches the
    // caller.
    script.expectOpenFile(dir_ + "/missing.dbf");
    EXPECT_THROW(importOrganiser(*form), vok::OpenReadError);
}

TEST_P(ExchangeTest, OutlookImportTakesWhatOutlookWrote) {
    const std::string path = file("outlook.csv");
    writeFile(
        path,
        "\"Betreff\",\"Beginnt am\",\"Beginnt um\",\"Endet am\",\"Endet um\",\"Erinnerung Ein/Aus\","
        "\"Erinnerung am\",\"Erinnerung um\",\"Ort\",\"Kategorien\",\"Beschreibung\"\r\n"
        "\"Arzt\",\"7.3.2024\",\"10:00:00\",\"07.03.2024\",\"10:30:00\",\"EIN\",\"07.03.2024\",\"09:45:00\","
        "\"Praxis\",\"\",\"Kontrolle, j\xe4hrlich\"\r\n"
        "\"Kino\",\"07.03.2024\",\"20:00:00\",\"07.03.2024\",\"22:00:00\",\"Aus\",\"07.03.2024\",\"19:00:00\","
        "\"\",\"Privat\",\"\"\r\n"
        "\"Sp\xe4t\",\"08.03.2024\",\"10:00:00\",\"08.03.2024\",\"11:00:00\",\"Ein\",\"08.03.2024\",\"10:30:00\","
        "\"\",\"\",\"\"\r\n"
        "\"Eigen\",\"08.03.2024\",\"12:00:00\",\"08.03.2024\",\"13:00:00\",\"Aus\",\"\",\"\",\"\",\"Orvellar\",\"\"\r\n"
        "\"Kaputt\",\"31.02.2024\",\"10:00:00\",\"31.02.2024\",\"11:00:00\",\"Aus\",\"\",\"\",\"\",\"\",\"\"\r\n"
        "\"Sekunden\",\"09.03.2024\",\"10:00:00\",\"09.03.2024\",\"11:00:00\",\"Ein\",\"09.03.2024\",\"09:58:30\","
        "\"\",\"\",\"\"\r\n"
        "\"Ohne Zeilenende\",\"10.03.2024\",\"10:00:00\",\"10.03.2024\",\"11:00:00\",\"Aus\",\"\",\"\",\"\",\"\",\"\"");
    script.expectOpenFile(path);
    // Only Kaputt, dated 31 February, is skipped. Eigen carries the category Orvellar and is
    // passed over and counted apart. Spät's alarm at 10:30 comes after its 10:00 start, so the row
    // is imported without an alarm and noted. Any such note turns the information icon into an
    // exclamation.
    script.expectMessage(
        "5 Termine importiert, 1 übersprungen:\n"
        "Zeile 6 „Kaputt“: kein gültiges Datum\n"
        "1 Einträge ohne gültiges Datum wurden nicht importiert.\n"
        "1 Einträge hat der Planer selbst exportiert; sie wurden übergangen.\n"
        "1 Einträge mit einer Erinnerung nach dem Beginn wurden ohne Erinnerung importiert.",
        "Orvellar", MB_ICONEXCLAMATION);
    importOutlook(*form);
    // For Arzt, the start day "7.3.2024" is read without leading zeros, "EIN" counts as on in any
    // case, and 09:45 before 10:00 gives a lead of 15 minutes. The quoted comma stays in its
    // description. Kino's alarm is switched off, so its alarm time is ignored. For Sekunden, an
    // alarm 90 seconds before the start is stored with a lead of 1. The last line has no line end
    // and is read all the same.
    EXPECT_EQ(imported(), (std::vector<std::string>{
                              "Arzt|03-07 10:00|03-07 10:30|03-07 09:45|15|Minuten|Praxis|Kontrolle, jährlich",
                              "Kino|03-07 20:00|03-07 22:00|-||Minuten||",
                              "Spät|03-08 10:00|03-08 11:00|-||Minuten||",
                              "Sekunden|03-09 10:00|03-09 11:00|03-09 09:58|1|Minuten||",
                              "Ohne Zeilenende|03-10 10:00|03-10 11:00|-||Minuten||",
                          }));
    EXPECT_EQ(folderStored("OutlookPath"), dir_);
    // The first dialog call of this test is the import's own open dialog.
    EXPECT_EQ(script.calls().front().file.title, "Import...");
}

TEST_P(ExchangeTest, OutlookImportReadsTheLastLineWithOrWithoutItsLineEnd) {
    // Each of the four files, with CR LF or LF and with or without a final line end, must yield
    // both rows.
    for (const std::string end : {"\r\n", "\n"}) {
        for (const bool finalBreak : {true, false}) {
            SCOPED_TRACE((end == "\n" ? "LF" : "CR LF") + std::string(finalBreak ? ", final break" : ", none"));
            // The rows imported in the round before are deleted, so imported() sees only this
            // round's rows.
            exec("delete from orvella where id > 9");
            // The header has only six columns. Without the alarm and description columns, the rows
            // come in with no alarm and an empty description.
            writeFile(file("zwei.csv"),
                      "\"Betreff\",\"Beginnt am\",\"Beginnt um\",\"Endet am\",\"Endet um\",\"Ort\"" + end +
                          "\"Erster\",\"07.03.2024\",\"10:00:00\",\"07.03.2024\",\"11:00:00\",\"A\"" + end +
                          "\"Zweiter\",\"08.03.2024\",\"10:00:00\",\"08.03.2024\",\"11:00:00\",\"B\"" +
                          (finalBreak ? end : ""));
            script.expectOpenFile(file("zwei.csv"));
            script.expectMessage("2 Termine importiert, 0 übersprungen.", "Orvellar", MB_ICONINFORMATION);
            importOutlook(*form);
            EXPECT_EQ(imported(), (std::vector<std::string>{"Erster|03-07 10:00|03-07 11:00|-||Minuten|A|",
                                                            "Zweiter|03-08 10:00|03-08 11:00|-||Minuten|B|"}));
        }
    }
}

TEST_P(ExchangeTest, OutlookImportCountsTheTextsItCutsToTheirColumns) {
    // The description has 256 characters, the last two outside ASCII. Cutting it to 255 characters
    // keeps the ä and drops the ö, which shows the limit counts characters and not UTF-8 bytes.
    // The 5000-character title is cut to 64.
    const std::string title(5000, 'T'), description = std::string(254, 'b') + "\xe4\xf6";  // 256 characters
    writeFile(file("lang.csv"),
              "\"Betreff\",\"Beginnt am\",\"Beginnt um\",\"Endet am\",\"Endet um\",\"Ort\","
              "\"Beschreibung\"\r\n"
              "\"" +
                  title + "\",\"07.03.2024\",\"10:00:00\",\"07.03.2024\",\"11:00:00\",\"" + std::string(64, 'o') +
                  "\",\"" + description + "\"\r\n");
    script.expectOpenFile(file("lang.csv"));
    // Two texts were cut, the title and the description. The 64-character location fits its column
    // exactly and is not counted.
    script.expectMessage("1 Termine importiert, 0 übersprungen.\n2 Texte waren länger als ihr Feld und wurden gekürzt.",
                         "Orvellar", MB_ICONEXCLAMATION);
    importOutlook(*form);
    EXPECT_EQ(imported(), (std::vector<std::string>{std::string(64, 'T') + "|03-07 10:00|03-07 11:00|-||Minuten|" +
                                                    std::string(64, 'o') + "|" + std::string(254, 'b') + "ä"}))
        << "a location of exactly its column's size is not cut";
}

TEST_P(ExchangeTest, OutlookColumnsAreFoundByNameInAnyOrderAndCase) {
    const std::string path = file("anders.csv");
    // The names come in lower and upper case and in a new order, without alarm, location or
    // category columns, and with LF line ends.
    writeFile(path,
              "\"beschreibung\",\"BETREFF\",\"Endet um\",\"Endet am\",\"Beginnt um\",\"Beginnt am\"\n"
              "\"Notiz\",\"Umgestellt\",\"12:00:00\",\"11.03.2024\",\"11:00:00\",\"11.03.2024\"\n");
    script.expectOpenFile(path);
    script.expectMessage("1 Termine importiert, 0 übersprungen.", "Orvellar", MB_ICONINFORMATION);
    importOutlook(*form);
    EXPECT_EQ(imported(), (std::vector<std::string>{"Umgestellt|03-11 11:00|03-11 12:00|-||Minuten||Notiz"}));
}

TEST_P(ExchangeTest, AReadOnlyWindowImportsNothing) {
    // After this call the window is read-only, as the test's name states.
    form->setUser(7, "anna", 0x1);
    importOutlook(*form);
    importOrganiser(*form);
    // Neither import opens its file dialog, so the script records no calls at all.
    EXPECT_TRUE(script.calls().empty()) << "no dialog opens";
}

TEST_P(ExchangeTest, OrganiserExportWritesTheTableAndRaisesTheMark) {
    const std::string path = file("casio.dbf");
    script.expectSaveFile(path);
    exportOrganiser(*form, ExportScope::All);
    // The header names 2 records and today's date, 4 March 2024. Each time is hours × 100 +
    // minutes with four decimals, so 10:00 is 1000.0000, 9:45 is 945.0000 and no alarm is -1.0000.
    // The text is the title between "->" and "<-", the marks by which the import passes over the
    // planner's own records. The file ends with 0x1A.
    const std::string expected = organiserHeader(2, 2024, 3, 4) +
                                 organiserRecord("20240304", "1000.0000", "1130.0000", "945.0000", "->Besprechung<-") +
                                 organiserRecord("20240305", "800.0000", "830.0000", "-1.0000", "->Zahnarzt<-") +
                                 "\x1A";
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(script.calls().back().file.filterIndex, 1) << "the organiser's entry of the filter list";
    EXPECT_EQ(lastExport(), 5);
    EXPECT_EQ(folderStored("CasioPath"), dir_);
    EXPECT_EQ(script.calls().back().file.defaultExt, "dbf");

    // dbfread reads the file as an independent second reader. Without it the test fails instead of
    // passing unchecked.
    if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") == 0) {
        const std::string out = file("dbfread.txt");
        // Prints each record's day in ISO form and the three times as Python floats, which drop
        // the trailing zeros.
        const std::string command =
            "/usr/bin/python3 -c \"import dbfread,sys\n"
            "for r in dbfread.DBF(sys.argv[1]):\n"
            " print(r['DATUM'].isoformat(), r['ANFANG'], r['ENDE'], r['ALARM'], r['TEXT'])\" " +
            path + " > " + out;
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(readFile(out),
                  "2024-03-04 1000.0 1130.0 945.0 ->Besprechung<-\n"
                  "2024-03-05 800.0 830.0 -1.0 ->Zahnarzt<-\n");
    } else {
        ADD_FAILURE() << "python3-dbfread is not installed (scripts/install-deps.sh)";
    }

    script.expectSaveFile(path);
    exportOrganiser(*form, ExportScope::New);
    // With the mark at 5 nothing is new, so the header names 0 records and the end-of-file byte
    // follows it directly.
    EXPECT_EQ(readFile(path), organiserHeader(0, 2024, 3, 4) + "\x1A") << "an empty table";

    script.expectOpenFile(path);
    script.expectMessage("0 Termine importiert, 0 übersprungen.", "Orvellar", MB_ICONINFORMATION);
    // The table has no records, so nothing is imported and no own record is counted.
    importOrganiser(*form);
    EXPECT_TRUE(imported().empty()) << "the planner's own records come back as nothing";
}

TEST_P(ExchangeTest, OrganiserImportReadsDayAndHundredsTimes) {
    // The table uses the same fields as the export and is dated 1 March.
    DbfWriter table(organiserFields(), march(1));
    // An end of -1 means none, so the end is taken to equal the start, as the imported row 09:30
    // to 09:30 shows.
    table.append({march(6), 930.0, -1.0, 915.0, std::string("Fris\xf6r")});
    table.append({march(6), 1400.0, 1530.0, -1.0, std::string("Ohne Alarm")});
    // The "->" and "<-" around the text make the import pass this record over.
    table.append({march(6), 800.0, 900.0, 700.0, std::string("->Eigen<-")});
    // A record without a day is skipped. Records are numbered from 1 in the summary, so this one
    // is Satz 4.
    table.append({std::monostate{}, 800.0, 900.0, 700.0, std::string("Ohne Tag")});
    // The end at 01:00 stays on the start's day, so it comes before the 23:30 start. The 23:45
    // alarm lies after the start and is dropped.
    table.append({march(7), 2330.0, 100.0, 2345.0, std::string("Nachts")});
    table.append({march(8), 800.0, -1.0, -1.0, std::string(100, 'x')});  // longer than a title may be
    // An alarm after the start is dropped, while an alarm exactly at the start is kept with a lead
    // of 0.
    table.append({march(9), 930.0, -1.0, 1000.0, std::string("Alarm danach")});
    table.append({march(9), 1100.0, -1.0, 1100.0, std::string("Alarm zum Beginn")});
    const std::string path = file("organiser.dbf");
    writeFile(path, table.bytes());
    script.expectOpenFile(path);
    script.expectMessage(
        "6 Termine importiert, 1 übersprungen:\n"
        "Satz 4 „Ohne Tag“: kein gültiges Datum\n"
        "1 Einträge ohne gültiges Datum wurden nicht importiert.\n"
        "1 Einträge hat der Planer selbst exportiert; sie wurden übergangen.\n"
        "2 Einträge mit einer Erinnerung nach dem Beginn wurden ohne Erinnerung importiert.\n"
        "1 Texte waren länger als ihr Feld und wurden gekürzt.",
        "Orvellar", MB_ICONEXCLAMATION);
    importOrganiser(*form);
    EXPECT_EQ(imported(), (std::vector<std::string>{
                              "Frisör|03-06 09:30|03-06 09:30|03-06 09:15|15|Minuten||",
                              "Ohne Alarm|03-06 14:00|03-06 15:30|-||Minuten||",
                              "Nachts|03-07 23:30|03-07 01:00|-||Minuten||",
                              std::string(64, 'x') + "|03-08 08:00|03-08 08:00|-||Minuten||",
                              "Alarm danach|03-09 09:30|03-09 09:30|-||Minuten||",
                              "Alarm zum Beginn|03-09 11:00|03-09 11:00|03-09 11:00|0|Minuten||",
                          }));
    // No stored lead is negative, not even for the alarms that came after their starts.
    EXPECT_EQ(scalar("select count(*) from orvella where alarmbefore < 0"), "0") << "no negative lead";
    EXPECT_EQ(folderStored("CasioPath"), dir_);
}

TEST_P(ExchangeTest, AMultiDayAppointmentKeepsItsStartDayAndTheEndsTime) {
    // Id 7 runs from 11 March 9:00 to 13 March 17:00.
    add({.id = 7, .title = "Messe", .start = march(11, 9), .end = march(13, 17)});
    script.expectSaveFile(file("messe.dbf"));
    // The mark is 0, so New writes all three of user 7's rows.
    exportOrganiser(*form, ExportScope::New);
    std::ifstream in(file("messe.dbf"), std::ios::binary);
    DbfReader reader(in);
    ASSERT_EQ(reader.recordCount(), 3u);
    // the export takes the rows in the database's order, which its indexes decide
    std::size_t messe = 0;
    while (messe < 3 && reader.text(messe, "TEXT") != "->Messe<-") ++messe;
    // The record is found by its text, not by its position in the file.
    ASSERT_LT(messe, 3u);
    // DATUM holds the start's day and ENDE the end's time, 1700. No field holds the end's day, so
    // it is lost.
    EXPECT_EQ(reader.date(messe, "DATUM"), march(11));
    EXPECT_EQ(reader.number(messe, "ENDE"), 1700.0);
}

// Both exports, for the tests that run the same case through each.
struct ExportFormat {
    // The file name each export writes to in the tests below.
    const char* file;
    void (*run)(TOrvellaForm&, ExportScope);
};
// The Outlook export writes a .csv file and the organiser export a .dbf file.
constexpr ExportFormat exportFormats[] = {{"termine.csv", exportOutlook}, {"casio.dbf", exportOrganiser}};

TEST_P(ExchangeTest, AFailedWriteKeepsTheOldFileAndTheMarkAndSaysSo) {
    for (const ExportFormat& format : exportFormats) {
        const std::string path = file(format.file);
        // An existing file that a failed export must leave untouched.
        writeFile(path, "die alte Datei");
        // Every name the new file could be written under beside the old one is taken (a link
        // planted there is never written through), so the new file cannot be made.
        std::vector<std::string> taken{path + ".new"};
        // The names path.new and path.new.1 to path.new.99, one hundred in all, become
        // directories, so none of them can take the new file.
        for (int n = 1; n < 100; ++n) taken.push_back(path + ".new." + std::to_string(n));
        for (const std::string& name : taken) std::filesystem::create_directory(name);
        script.expectSaveFile(path);
        script.expectMessage("Die Datei \"" + path + "\" konnte nicht angelegt werden.", "Fehler", MB_ICONERROR);
        format.run(*form, ExportScope::All);
        // The old file keeps its text, and the mark stays at 0.
        EXPECT_EQ(readFile(path), "die alte Datei") << format.file;
        EXPECT_EQ(lastExport(), 0) << format.file;
        // Once the names are free, the same export succeeds, replaces the file and leaves no
        // path.new behind.
        for (const std::string& name : taken) std::filesystem::remove(name);

        script.expectSaveFile(path);
        format.run(*form, ExportScope::All);
        EXPECT_NE(readFile(path), "die alte Datei") << format.file << ": a good write replaces it";
        EXPECT_EQ(lastExport(), 5) << format.file;
        EXPECT_FALSE(std::filesystem::exists(path + ".new")) << format.file;
        // The mark is set back to 0, so the next format starts where the first did.
        exec("update user_tab set lastexport = 0");
    }
}

TEST_P(ExchangeTest, AReadOnlyViewerExportsButLeavesTheOwnersMark) {
    // A fresh form, so the rights given next are the only ones it has.
    form = std::make_unique<TOrvellaForm>(editDialog, alarmDialog);
    form->setUser(7, "anna", vok::vcl::rightReadEntries);
    ASSERT_TRUE(form->readOnly);
    for (const ExportFormat& format : exportFormats) {
        const std::string path = file(format.file);
        script.expectSaveFile(path);
        format.run(*form, ExportScope::New);
        // A read-only viewer still gets the exported file.
        EXPECT_TRUE(std::filesystem::exists(path)) << format.file << ": the viewer gets the file";
        // The viewer's export does not raise the owner's mark, which stays at 0.
        EXPECT_EQ(lastExport(), 0) << format.file;
    }
}

TEST_P(ExchangeTest, ExportsWriteWindows1252AndAQuestionMarkForWhatItLacks) {
    // All rows are removed, so each export holds only the one row added next.
    exec("delete from orvella");
    // The title mixes characters that Windows-1252 has with some it lacks.
    add({.id = 3,
         .title = "M\xc3\xbcller \xce\xa9 \xe2\x9c\x93 \xe2\x82\xac",
         .start = march(4, 10),
         .end = march(4, 11),
         .description = "\xc3\x9f\xe2\x9c\x93"});
    exec("update orvella set location = '\xc3\xa4\xce\xa9' where id = 3");
    form->ButtonAllClick();
    script.expectSaveFile(file("t.csv"));
    exportOutlook(*form, ExportScope::All);
    // Each character outside Windows-1252 becomes a single '?' in title, location and description
    // alike. The characters it has are written as their one-byte codes.
    EXPECT_EQ(readFile(file("t.csv")),
              std::string(outlookHeader) +
                  "\"M\xfcller ? ? \x80\",\"04.03.2024\",\"10:00:00\",\"04.03.2024\",\"11:00:00\","
                  "\"Aus\",\"\",\"\",\"\xe4?\",\"Orvellar\",\"\xdf?\"\n");
    script.expectSaveFile(file("t.dbf"));
    exportOrganiser(*form, ExportScope::All);
    std::ifstream in(file("t.dbf"), std::ios::binary);
    // Read back with DbfReader, the organiser file gives the same text in UTF-8 between "->" and
    // "<-".
    EXPECT_EQ(DbfReader(in).text(0, "TEXT"), "->Müller ? ? €<-");
    // dbfread decodes by the language driver in the header, so it agrees only because the export
    // names Windows-1252 there.
    EXPECT_EQ(dbfreadTexts(file("t.dbf")), "->Müller ? ? €<-\n") << "the header names Windows-1252";
}

TEST_P(ExchangeTest, OutlookExportAndImportGiveTheSameRows) {
    exec("delete from orvella");
    // These texts test the CSV quoting: a comma with quotes, a semicolon with a backslash, a CR LF
    // inside a field, a field of two quotes, and umlauts.
    const std::vector<std::string> texts = {"Komma, und \"Quote\"", "Semi;kolon \\ Backslash", "Zeile 1\r\nZeile 2",
                                            "\"\"", "Gr\xc3\xbc\xc3\x9f\x65 \xc3\xa4\xc3\xb6"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Each text gets its own day, 4 to 8 March, so ordering by start keeps the rows in this
        // order.
        const int day = 4 + static_cast<int>(i);
        // The rows take ids 3 to 7. Each description is the text list in reverse order, and the
        // location then copies the description.
        add({.id = 3 + static_cast<int>(i),
             .title = texts[i],
             .start = march(day, 10),
             .end = march(day, 11),
             .alarm = march(day, 9, 30),
             .alarmBefore = 30,
             .description = texts[texts.size() - 1 - i]});
        exec(("update orvella set location = description where id = " + std::to_string(3 + i)).c_str());
    }
    // Reads the compared columns of the rows matching a condition, joined with '|' and ordered by
    // start.
    auto rows = [&](const char* where) {
        auto q = query({(std::string("select title, startdate, enddate, alarmdate, alarmbefore, location, description "
                                     "from orvella where ") +
                         where + " order by startdate")
                            .c_str()});
        std::vector<std::string> out;
        for (q->Open(); !q->Eof(); q->Next()) {
            std::string r;
            for (int c = 0; c < q->FieldCount(); ++c) r += q->Fields(c).AsUtf8() + "|";
            out.push_back(r);
        }
        return out;
    };
    form->ButtonAllClick();
    // The exported rows, ids 3 to 7, are read before the import adds rows with higher ids.
    const std::vector<std::string> exported = rows("id <= 7");
    script.expectSaveFile(file("rund.csv"));
    exportOutlook(*form, ExportScope::All);
    // As Outlook would give the file back: the same rows under its own category.
    std::string csv = readFile(file("rund.csv"));
    // Every "\"Orvellar\"", ten characters long, becomes an empty quoted field. Without this, the
    // import would pass over all five rows as the planner's own.
    for (std::size_t at; (at = csv.find("\"Orvellar\"")) != std::string::npos;) csv.replace(at, 10, "\"\"");
    writeFile(file("rund.csv"), csv);
    script.expectOpenFile(file("rund.csv"));
    script.expectMessage("5 Termine importiert, 0 übersprungen.", "Orvellar", MB_ICONINFORMATION);
    importOutlook(*form);
    // Titles, times, alarms with their leads, locations and descriptions all come back unchanged.
    EXPECT_EQ(rows("id > 7"), exported);
}

TEST_P(ExchangeTest, OutlookImportRecognisesItsFilesEncoding) {
    const std::string header = "\"Betreff\",\"Beginnt am\",\"Beginnt um\",\"Endet am\",\"Endet um\",\"Ort\"\r\n";
    // Turns a one-byte text into UTF-16 with its byte order mark. Each byte becomes a code unit,
    // paired with a zero byte placed before or after it by the byte order.
    auto utf16 = [](const std::string& ascii, bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };
    // "Müller Ω" with its non-ASCII characters spelled out per encoding.
    const std::string line = "\"M@ller #\",\"07.03.24\",\"10:00:00\",\"7.3.2024\",\"11:00:00\",\"1.1.99\"\r\n";
    // Replaces the markers @ and # with their spelling in each encoding.
    auto spelled = [&](const char* u, const char* omega) {
        std::string s = header + line;
        s.replace(s.find('@'), 1, u);
        s.replace(s.find('#'), 1, omega);
        return s;
    };
    // For UTF-16 the markers first go in as the single bytes 0xFC and '~', and patch16 then
    // replaces them.
    std::string sixteenLittle = utf16(spelled("\xfc", "~"), false), sixteenBig = utf16(spelled("\xfc", "~"), true);
    // U+00FC and U+03A9 as UTF-16 code units.
    auto patch16 = [](std::string& s, bool bigEndian) {
        for (auto [from, to] : {std::pair<char, unsigned>{'\xfc', 0x00FC}, {'~', 0x03A9}})
            for (std::size_t at = 2; at + 1 < s.size(); at += 2) {
                const char c = bigEndian ? s[at + 1] : s[at];
                if (c != from || (bigEndian ? s[at] : s[at + 1]) != '\0') continue;
                const char high = static_cast<char>(to >> 8), low = static_cast<char>(to & 0xFF);
                s[at] = bigEndian ? high : low;
                s[at + 1] = bigEndian ? low : high;
            }
    };
    patch16(sixteenLittle, false);
    patch16(sixteenBig, true);
    const struct {
        const char* name;
        std::string bytes;
        const char* title;
    } cases[] = {
        {"Windows-1252", spelled("\xfc", "?"), "Müller ?"},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + spelled("\xc3\xbc", "\xce\xa9"), "Müller Ω"},
        {"UTF-8 without mark", spelled("\xc3\xbc", "\xce\xa9"), "Müller Ω"},
        {"UTF-16 little-endian", sixteenLittle, "Müller Ω"},
        {"UTF-16 big-endian", sixteenBig, "Müller Ω"},
    };
    // Windows-1252 has no Ω, so that file carries '?' in its place and keeps it.
    for (const auto& c : cases) {
        exec("delete from orvella where id > 9");
        writeFile(file("enc.csv"), c.bytes);
        script.expectOpenFile(file("enc.csv"));
        script.expectMessage("1 Termine importiert, 0 übersprungen.", "Orvellar", MB_ICONINFORMATION);
        importOutlook(*form);
        EXPECT_EQ(imported(),
                  (std::vector<std::string>{std::string(c.title) + "|03-07 10:00|03-07 11:00|-||Minuten|1.1.99|"}))
            << c.name;
        auto q = query({"select startdate from orvella where id > 9"});
        q->Open();
        ASSERT_FALSE(q->Eof()) << c.name;
        // The two-digit year 24 lands in 2024.
        EXPECT_EQ(q->Fields(0).AsTimestamp().year, 2024) << c.name << ": a two-digit year is read in the window";
    }
}

TEST_P(ExchangeTest, OutlookImportRefusesAHeaderWithoutItsColumnsAndDatesOutsideTheRange) {
    // The title, the start day and the end time are each required. Replacing any one of them by
    // "Anderes" makes the import refuse the file with an error and store nothing.
    for (const char* missing : {"Betreff", "Beginnt am", "Endet um"}) {
        std::string header = "\"Betreff\",\"Beginnt am\",\"Beginnt um\",\"Endet am\",\"Endet um\"";
        header.replace(header.find(missing), std::strlen(missing), "Anderes");
        writeFile(file("kopf.csv"), header + "\n\"A\",\"07.03.2024\",\"10:00:00\",\"07.03.2024\",\"11:00:00\"\n");
        script.expectOpenFile(file("kopf.csv"));
        script.expectMessage(std::string("Die Datei hat keine Spalte \"") + missing + "\".", "Fehler", MB_ICONERROR);
        importOutlook(*form);
        EXPECT_TRUE(imported().empty()) << missing;
    }

    // These rows test the limits 1.1.1900 and 31.12.9999. A start before the range, an end in the
    // year 10000 and an alarm day before the range each skip their row. "xx" is no date at all,
    // and Gut uses both limits exactly.
    writeFile(
        file("bereich.csv"),
        "\"Betreff\",\"Beginnt am\",\"Beginnt um\",\"Endet am\",\"Endet um\",\"Erinnerung Ein/Aus\",\"Erinnerung am\","
        "\"Erinnerung um\"\n"
        "\"Alt\",\"31.12.1899\",\"10:00:00\",\"01.01.1900\",\"11:00:00\",\"Aus\",\"\",\"\"\n"
        "\"Fern\",\"07.03.2024\",\"10:00:00\",\"01.01.10000\",\"11:00:00\",\"Aus\",\"\",\"\"\n"
        "\"Alarm\",\"01.01.1900\",\"10:00:00\",\"01.01.1900\",\"11:00:00\",\"Ein\",\"31.12.1899\",\"09:00:00\"\n"
        "\"Kaputt\",\"xx\",\"10:00:00\",\"07.03.2024\",\"11:00:00\",\"Aus\",\"\",\"\"\n"
        "\"Gut\",\"01.01.1900\",\"00:00:00\",\"31.12.9999\",\"23:59:59\",\"Aus\",\"\",\"\"\n");
    script.expectOpenFile(file("bereich.csv"));
    // Dates out of range and dates that cannot be read are counted apart.
    script.expectMessage(
        "1 Termine importiert, 4 übersprungen:\n"
        "Zeile 2 „Alt“: Datum außerhalb 1.1.1900 bis 31.12.9999\n"
        "Zeile 3 „Fern“: Datum außerhalb 1.1.1900 bis 31.12.9999\n"
        "Zeile 4 „Alarm“: Datum außerhalb 1.1.1900 bis 31.12.9999\n"
        "Zeile 5 „Kaputt“: kein gültiges Datum\n"
        "1 Einträge ohne gültiges Datum wurden nicht importiert.\n"
        "3 Einträge mit einem Datum außerhalb des erlaubten Bereichs vom 1.1.1900 bis zum 31.12.9999 "
        "wurden nicht importiert.",
        "Orvellar", MB_ICONEXCLAMATION);
    importOutlook(*form);
    auto q = query({"select title, startdate, enddate from orvella where id > 9"});
    q->Open();
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->Fields(0).AsUtf8(), "Gut");
    // Both limits are stored as given, to the second.
    EXPECT_EQ(q->Fields(1).AsTimestamp(), (Timestamp{1900, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(q->Fields(2).AsTimestamp(), (Timestamp{9999, 12, 31, 23, 59, 59, 0}));
    q->Next();
    EXPECT_TRUE(q->Eof());
}

TEST_P(ExchangeTest, OrganiserImportRefusesImpossibleTimesTextInNumbersAndACutRecord) {
    // The times are written as text without decimals, as another program might write them into the
    // number fields.
    std::string records = organiserRecord("20240306", "930", "-1", "915", "Gut") +
                          organiserRecord("20240306", "2575", "-1", "-1", "Minute 75") +
                          organiserRecord("20240306", "-130", "-1", "-1", "Negativ") +
                          organiserRecord("20240306", "2400", "-1", "-1", "Stunde 24") +
                          organiserRecord("20240306", "800", "-1", "9999999", "Alarm fern") +
                          organiserRecord("20240306", "800", "2360", "-1", "Ende 60") +
                          organiserRecord("20240306", "800.5", "-1", "-1", "Bruch") +
                          organiserRecord("20240306", "abc", "-1", "-1", "Text") +
                          organiserRecord("20240306", "800", "x9", "-1", "Text im Ende") +
                          organiserRecord("18991231", "800", "-1", "-1", "Zu fr\xfch") +
                          organiserRecord("20240306", "", "", "", "Leer");
    // Fifty bytes of a 197-byte record, so the file ends inside that record.
    const std::string cutRecord = organiserRecord("20240307", "1000", "-1", "-1", "Abgeschnitten").substr(0, 50);
    // The header claims 12 records: 11 whole ones and the cut one, with no end-of-file byte after
    // it.
    writeFile(file("org.dbf"), organiserHeader(12, 2024, 3, 1) + records + cutRecord);
    script.expectOpenFile(file("org.dbf"));
    // 2575 has minute 75, -130 is negative, 2400 has hour 24, 9999999 is no time, 2360 has minute
    // 60 and 800.5 has a fraction. "abc" and "x9" are text in number fields, and 18991231 lies
    // before the range. The record cut short gets its own final line.
    script.expectMessage(
        "2 Termine importiert, 9 übersprungen:\n"
        "Satz 2 „Minute 75“: ungültige Uhrzeit\n"
        "Satz 3 „Negativ“: ungültige Uhrzeit\n"
        "Satz 4 „Stunde 24“: ungültige Uhrzeit\n"
        "Satz 5 „Alarm fern“: ungültige Uhrzeit\n"
        "Satz 6 „Ende 60“: ungültige Uhrzeit\n"
        "Satz 7 „Bruch“: ungültige Uhrzeit\n"
        "Satz 8 „Text“: Text in einem Zahlenfeld\n"
        "Satz 9 „Text im Ende“: Text in einem Zahlenfeld\n"
        "Satz 10 „Zu früh“: Datum außerhalb 1.1.1900 bis 31.12.9999\n"
        "1 Einträge mit einem Datum außerhalb des erlaubten Bereichs vom 1.1.1900 bis zum 31.12.9999 "
        "wurden nicht importiert.\n"
        "6 Einträge mit einer ungültigen Uhrzeit wurden nicht importiert.\n"
        "2 Einträge mit Text in einem Zahlenfeld wurden nicht importiert.\n"
        "Die Datei endet mitten in einem Datensatz; er wurde nicht importiert.",
        "Orvellar", MB_ICONEXCLAMATION);
    importOrganiser(*form);
    // Leer has all three times blank, so it starts at midnight, ends at its start and has no
    // alarm; ordering by start puts it first.
    EXPECT_EQ(imported(), (std::vector<std::string>{
                              "Leer|03-06 00:00|03-06 00:00|-||Minuten||",
                              "Gut|03-06 09:30|03-06 09:30|03-06 09:15|15|Minuten||",
                          }));
}

TEST_P(ExchangeTest, OrganiserImportRefusesATableWhoseFieldsAreNotTheExpectedOnes) {
    const std::string header = organiserHeader(1, 2024, 3, 1);
    // One valid record, followed by the end-of-file byte.
    const std::string record = organiserRecord("20240306", "930", "-1", "915", "Gut") + "\x1A";
    // Bytes of a field's description: name from 0, type at 11, length at 16, decimals at 17.
    auto changed = [&](int field, std::initializer_list<std::pair<std::size_t, char>> bytes) {
        std::string h = header;
        for (auto [offset, value] : bytes) h[std::size_t(32 + 32 * field) + offset] = value;
        return h + record;
    };
    // DATUM described as ten characters wide, the record widened to match.
    std::string tenDigitDay = changed(0, {{16, 10}});
    // Byte 10 is the low byte of the record size; 199 is 197 + 2 for the two extra characters of
    // DATUM.
    tenDigitDay[10] = static_cast<char>(199);
    // Two spaces go in after the deletion flag and the eight date digits. That gives the record
    // its ten-character DATUM, so sizes and bytes agree and only the field layout differs.
    tenDigitDay.insert(header.size() + 1 + 8, 2, ' ');
    const struct {
        const char* name;
        std::string file;
        const char* field;
        const char* seenByDbfread;  // name, type and length of the field as another reader sees them
    } cases[] = {
        {"ANFANG of no length", changed(1, {{16, 0}}), "ANFANG", "ANFANG N 0"},
        {"DATUM as text", changed(0, {{11, 'C'}}), "DATUM", "DATUM C 8"},
        {"ALARM as text", changed(3, {{11, 'C'}, {17, 0}}), "ALARM", "ALARM C 20"},
        {"TEXT renamed", changed(4, {{0, 'N'}}), "TEXT", "NEXT C 128"},
        {"DATUM of ten digits", tenDigitDay, "DATUM", "DATUM D 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("falsch.dbf");
        writeFile(path, c.file);
        const std::string fields = file("felder.txt");
        // dbfread lists the fields without loading the records. Its view must show each change,
        // which confirms that the byte landed in the field meant.
        const std::string command =
            "/usr/bin/python3 -c \"import dbfread,sys\n"
            "for f in dbfread.DBF(sys.argv[1], load=False).fields: print(f.name, f.type, f.length)\" " +
            path + " > " + fields;
        if (std::system(command.c_str()) == 0)
            EXPECT_NE(readFile(fields).find(c.seenByDbfread), std::string::npos) << readFile(fields);
        else
            ADD_FAILURE() << "python3-dbfread is not installed (scripts/install-deps.sh)";

        script.expectOpenFile(path);
        // The import throws instead of showing a summary, naming the field that is not as
        // expected.
        try {
            importOrganiser(*form);
            ADD_FAILURE() << "the table is read";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Die dBASE-Datei ist beschädigt (Feld ") + c.field + ").");
        }
        EXPECT_TRUE(imported().empty()) << "nothing stored";
    }
}

TEST_P(ExchangeTest, OrganiserImportReadsTheCodePageItsHeaderNames) {
    // "Grüße aus Köln" and a byte that code pages 437 and 850 read differently, as a dBASE
    // writer stores them in each code page.
    const struct {
        char driver;
        const char* bytes;
        const char* title;
    } cases[] = {
        {0x01, "Gr\x81\xe1" "e aus K\x94ln \x9b", "Grüße aus Köln ¢"},
        {0x02, "Gr\x81\xe1" "e aus K\x94ln \x9b", "Grüße aus Köln ø"},
        {0x03, "Gr\xfc\xdf" "e aus K\xf6ln \xf8", "Grüße aus Köln ø"},
        {0x00, "Gr\xfc\xdf" "e aus K\xf6ln \xf8", "Grüße aus Köln ø"},  // none named: Windows-1252
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.driver));
        exec("delete from orvella where id > 9");
        const std::string path = file("seite.dbf");
        writeFile(path, organiserHeader(1, 2024, 3, 1, c.driver) +
                            organiserRecord("20240306", "930", "-1", "-1", c.bytes) + "\x1A");
        // dbfread is consulted only where the header names a driver.
        if (c.driver != 0x00) {
            EXPECT_EQ(dbfreadTexts(path), std::string(c.title) + "\n") << "another reader agrees";
        }
        script.expectOpenFile(path);
        script.expectMessage("1 Termine importiert, 0 übersprungen.", "Orvellar", MB_ICONINFORMATION);
        importOrganiser(*form);
        // The title arrives in UTF-8, whichever of these drivers the header names.
        EXPECT_EQ(imported(), (std::vector<std::string>{std::string(c.title) + "|03-06 09:30|03-06 09:30|-||Minuten||"}));
    }

    const struct {
        char driver;
        const char* message;
    } refused[] = {
        {char(0xC8), "Die dBASE-Datei ist in der Codepage 1250 geschrieben; gelesen werden nur die Codepages 437, "
                     "850 und 1252."},
        {0x4D, "Die dBASE-Datei nennt einen unbekannten Sprachtreiber (0x4D); gelesen werden nur die Codepages "
               "437, 850 und 1252."},
    };
    // A driver naming another code page, or a byte the import does not know, makes it throw a
    // message that names the value.
    for (const auto& c : refused) {
        exec("delete from orvella where id > 9");
        writeFile(file("fremd.dbf"), organiserHeader(1, 2024, 3, 1, c.driver) +
                                         organiserRecord("20240306", "930", "-1", "-1", "Text") + "\x1A");
        script.expectOpenFile(file("fremd.dbf"));
        try {
            importOrganiser(*form);
            ADD_FAILURE() << "the table is read";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_TRUE(imported().empty());
    }
}

TEST_P(ExchangeTest, OutlookTimesWithAmOrPmAreTwelveHourTimesAndTrailingTextIsRefused) {
    std::string csv = "\"Betreff\",\"Beginnt am\",\"Beginnt um\",\"Endet am\",\"Endet um\"\r\n";
    // Twelve-hour times: 12 AM is midnight, 12 PM is noon, and am or pm may come in any case.
    const char* rows[][3] = {
        {"Abends", "9:00:00 PM", "11:00:00 pm"},  {"Mitternacht", "12:00:00 AM", "12:30:00 am"},
        {"Mittag", "12:00:00 PM", "1:15:00 PM"},  {"Morgens", "7:30:00 AM", "8:00:00"},
        {"Stunde 13", "13:00:00 PM", "14:00:00"}, {"Stunde 0", "0:00:00 AM", "1:00:00"},
        {"Uhr", "10:00:00 Uhr", "11:00:00"},      {"Zeichen", "10:00:00x", "11:00:00"},
    };
    for (const auto& r : rows)
        csv += std::string("\"") + r[0] + "\",\"07.03.2024\",\"" + r[1] + "\",\"07.03.2024\",\"" + r[2] + "\"\r\n";
    // A date must be day.month.year with nothing after it. A trailing x, a trailing "Uhr" and the
    // ISO form are all refused.
    csv += "\"Jahr mit x\",\"5.1.28x\",\"10:00:00\",\"5.1.28\",\"11:00:00\"\r\n"
           "\"Datum mit Uhr\",\"21.05.29 Uhr\",\"10:00:00\",\"21.05.29\",\"11:00:00\"\r\n"
           "\"ISO\",\"2026-12-01\",\"10:00:00\",\"01.12.2026\",\"11:00:00\"\r\n";
    writeFile(file("ampm.csv"), csv);
    script.expectOpenFile(file("ampm.csv"));
    // Hours 13 and 0 do not exist on a twelve-hour clock, and text after a time is refused; each
    // such row counts as having no valid date.
    script.expectMessage(
        "4 Termine importiert, 7 übersprungen:\n"
        "Zeile 6 „Stunde 13“: kein gültiges Datum\n"
        "Zeile 7 „Stunde 0“: kein gültiges Datum\n"
        "Zeile 8 „Uhr“: kein gültiges Datum\n"
        "Zeile 9 „Zeichen“: kein gültiges Datum\n"
        "Zeile 10 „Jahr mit x“: kein gültiges Datum\n"
        "Zeile 11 „Datum mit Uhr“: kein gültiges Datum\n"
        "Zeile 12 „ISO“: kein gültiges Datum\n"
        "7 Einträge ohne gültiges Datum wurden nicht importiert.",
        "Orvellar", MB_ICONEXCLAMATION);
    importOutlook(*form);
    // Ordered by start, 12:00:00 AM has become 00:00 and 1:15 PM has become 13:15.
    EXPECT_EQ(imported(), (std::vector<std::string>{
                              "Mitternacht|03-07 00:00|03-07 00:30|-||Minuten||",
                              "Morgens|03-07 07:30|03-07 08:00|-||Minuten||",
                              "Mittag|03-07 12:00|03-07 13:15|-||Minuten||",
                              "Abends|03-07 21:00|03-07 23:00|-||Minuten||",
                          }));
}

TEST_P(ExchangeTest, AnImportCanBeCancelledAndThenStoresNothing) {
    std::string csv = "\"Betreff\",\"Beginnt am\",\"Beginnt um\",\"Endet am\",\"Endet um\"\n";
    // Three times the number of rows between two looks at the window events, so the progress
    // window looks at least once before the end.
    for (int i = 0; i < 3 * ProgressWindow::stepsPerLook; ++i)
        csv += "\"Termin " + std::to_string(i) + "\",\"07.03.2024\",\"10:00:00\",\"07.03.2024\",\"11:00:00\"\n";
    writeFile(file("viele.csv"), csv);
    {
        // The cancel is pressed at the first look, and the rows read until then are discarded as
        // well.
        CancelAtFirstLook cancel;
        script.expectOpenFile(file("viele.csv"));
        script.expectMessage("Der Import wurde abgebrochen; es wurde nichts gespeichert.", "Orvellar",
                             MB_ICONINFORMATION);
        importOutlook(*form);
        EXPECT_EQ(cancel.labelText, "Termine werden importiert…");
    }
    EXPECT_TRUE(imported().empty()) << "not the rows before the cancel either";

    DbfWriter table(organiserFields(), march(1));
    // The same run for the organiser import, with as many records.
    for (int i = 0; i < 3 * ProgressWindow::stepsPerLook; ++i) table.append({march(6), 930.0, -1.0, -1.0, "Satz"});
    writeFile(file("viele.dbf"), table.bytes());
    {
        CancelAtFirstLook cancel;
        script.expectOpenFile(file("viele.dbf"));
        script.expectMessage("Der Import wurde abgebrochen; es wurde nichts gespeichert.", "Orvellar",
                             MB_ICONINFORMATION);
        importOrganiser(*form);
    }
    EXPECT_TRUE(imported().empty());
}

TEST_P(ExchangeTest, TheSummaryNamesTheFirstTwentyRefusedRowsAndCountsTheRest) {
    std::string csv = "\"Betreff\",\"Beginnt am\",\"Beginnt um\",\"Endet am\",\"Endet um\"\n";
    std::string named;
    for (int i = 0; i < 25; ++i) {
        csv += "\"Falsch " + std::to_string(i) + "\",\"xx\",\"10:00:00\",\"07.03.2024\",\"11:00:00\"\n";
        if (i < 20) named += "Zeile " + std::to_string(i + 2) + " „Falsch " + std::to_string(i) + "“: kein gültiges Datum\n";
    }
    csv += "\"Gut\",\"07.03.2024\",\"10:00:00\",\"07.03.2024\",\"11:00:00\"\n";
    writeFile(file("falsch.csv"), csv);
    script.expectOpenFile(file("falsch.csv"));
    // Only the first twenty refused rows are named and the other five are counted in one line,
    // while the totals still count all 25.
    script.expectMessage("1 Termine importiert, 25 übersprungen:\n" + named +
                             "… und 5 weitere\n"
                             "25 Einträge ohne gültiges Datum wurden nicht importiert.",
                         "Orvellar", MB_ICONEXCLAMATION);
    importOutlook(*form);
    EXPECT_EQ(imported().size(), 1u);
}

TEST_P(ExchangeTest, TheListsAlarmCheckWaitsWhileAnImportRuns) {
    std::string csv = "\"Betreff\",\"Beginnt am\",\"Beginnt um\",\"Endet am\",\"Endet um\"\n";
    const int rows = 3 * ProgressWindow::stepsPerLook;
    for (int i = 0; i < rows; ++i)
        csv += "\"Termin " + std::to_string(i) + "\",\"07.03.2024\",\"10:00:00\",\"07.03.2024\",\"11:00:00\"\n";
    writeFile(file("viele.csv"), csv);
    // The list's check falls due at the first look at the window events: the alarm of 9:45 is
    // overdue, and its question would stop the import halfway.
    QTimer due;
    // With an interval of 0, the timer fires whenever pending events are processed, until it is
    // stopped.
    due.setInterval(0);
    // Once a progress dialog is among the top-level widgets, the form's alarm timer is made due at
    // once and this timer stops. The check therefore falls due in the middle of the import.
    QObject::connect(&due, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(w)) {
                form->theTimer.start(0);
                due.stop();
            }
    });
    due.start();
    script.expectOpenFile(file("viele.csv"));
    script.expectMessage(std::to_string(rows) + " Termine importiert, 0 übersprungen.", "Orvellar",
                         MB_ICONINFORMATION);
    importOutlook(*form);
    // The timer stops only after it has seen the progress dialog. The summary and the full row
    // count still came, so the due check did not cut the import short.
    EXPECT_FALSE(due.isActive()) << "the check fell due during the import";
    EXPECT_EQ(imported().size(), static_cast<std::size_t>(rows));
    // The form's timer is stopped so that its check does not run after the test.
    form->theTimer.stop();
}
