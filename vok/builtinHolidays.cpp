/*
 * Builds the built-in holiday table once from a constant list of rows, handing each row's fields
 * to makeHoliday in their declared order, and returns the same array on every call.
 */
#include "vok/holidayFile.h"

namespace vok {

const Array<HOLIDAY>& builtinHolidays() {
    // A function-local static is initialized on the first call only, and C++ makes that first
    // initialization thread-safe; later calls get the finished table.
    static const Array<HOLIDAY> rows = [] {
        struct Row {
            int type, day, month, offset, weekday;
            double factor;
            const char* name;
        };
        // Several rows share one day and month and differ only in offset, such as the 25/12 rows
        // with offsets from -7 to -42; rows of type 1 and 2 leave day and month at 0.
        static constexpr Row kRows[] = {
            {0, 1, 1, 0, 7, 0, "Neujahr"},
            {0, 6, 1, 0, 7, 0, "Hl. Drei Könige"},
            {0, 1, 4, -7, 0, 1, "Begin Sommerzeit"},
            {0, 1, 5, 0, 7, 0, "Maifeiertag"},
            {0, 15, 8, 0, 7, 0, "Maria Himmelfahrt"},
            {0, 3, 10, 0, 7, 0, "Tag der Einheit"},
            {0, 1, 11, -7, 0, 1, "Ende Sommerzeit"},
            {0, 1, 11, 0, 7, 0, "Allerheiligen"},
            {0, 6, 12, 0, 7, 1, "Nikolaus"},
            {0, 24, 12, 0, 7, 0.5, "Hl. Abend"},
            {0, 25, 12, 0, 7, 0, "1. Weihnachtstag"},
            {0, 25, 12, -7, 0, 0, "4. Advent"},
            {0, 25, 12, -14, 0, 0, "3. Advent"},
            {0, 25, 12, -21, 0, 0, "2. Advent"},
            {0, 25, 12, -28, 0, 0, "1. Advent"},
            {0, 25, 12, -35, 0, 0, "Totensonntag"},
            {0, 25, 12, -39, 0, 0, "Buß- und Bettag"},
            {0, 25, 12, -42, 0, 0, "Volkstrauertag"},
            {0, 26, 12, 0, 7, 0, "2. Weihnachtstag"},
            {0, 31, 12, 0, 7, 0.5, "Silvester"},
            {1, 0, 0, -48, 7, 1, "Rosenmontag"},
            {1, 0, 0, -47, 7, 1, "Faschingsdienstag"},
            {1, 0, 0, -46, 7, 1, "Aschermittwoch"},
            {1, 0, 0, -3, 7, 1, "Gründonnerstag"},
            {1, 0, 0, -2, 7, 0, "Karfreitag"},
            {1, 0, 0, 0, 7, 0, "Ostersonntag"},
            {1, 0, 0, 1, 7, 0, "Ostermontag"},
            {1, 0, 0, 39, 7, 0, "Christi Himmelfahrt"},
            {1, 0, 0, 49, 7, 0, "Pfingstsonntag"},
            {1, 0, 0, 50, 7, 0, "Pfingstmontag"},
            {1, 0, 0, 60, 7, 0, "Fronleichnam"},
            {2, 0, 0, 0, 7, 0, "Muttertag"},
        };
        Array<HOLIDAY> table(32);
        for (const Row& row : kRows) {
            // Rows are pushed in list order, so the table keeps that order.
            table.push(makeHoliday(row.type, row.day, row.month, row.offset, row.weekday, row.factor, row.name));
        }
        return table;
    }();
    return rows;
}

}  // namespace vok
