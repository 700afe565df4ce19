#include "mobil/TaskList.h"

#include <algorithm>
#include <cstring>
#include <istream>

#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"
#include "vok/csv.h"
#include "vok/exceptions.h"
#include "vok/textToNumber.h"

int CompareTasks(const TASK_ENTRY& a, const TASK_ENTRY& b) {
    const int la = a.display.length();
    const int lb = b.display.length();
    // memcmp compares as unsigned char, and a shorter text that the other begins comes first.
    const int common = std::memcmp(a.display.c_str(), b.display.c_str(), static_cast<std::size_t>(std::min(la, lb)));
    if (common != 0) return common;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

SkippedTaskLines readTaskList(std::istream& in, TaskEntries& entries) {
    vok::ArrayOfStrings header;
    vok::readCSVLine(in, header);
    entries.clear();
    SkippedTaskLines skipped;
    vok::FieldSet record;
    // The planner writes the file whole: a last line without its line end is a task as well.
    while (vok::nextCSVRecord(in, header, record, vok::CSVLastLine::Whole) == vok::CSVLine::Read) {
        const vok::STRING idText = vok::csvFieldText(record, "ID");
        TASK_ENTRY entry;
        if (idText.isEmpty()) {
            ++skipped.withoutId;
            continue;
        }
        try {
            entry.id = vok::checkedTextToValue<int>(idText.c_str());
        } catch (const vok::IntegerOverflowError&) {
            ++skipped.hugeId;
            continue;
        } catch (const vok::BadNumericFormatError&) {
            entry.id = 0;
        }
        // 0 marks a stop record in the activity file: no task has it.
        if (entry.id <= 0) {
            ++skipped.badId;
            continue;
        }
        entry.project = vok::csvFieldText(record, "Project");
        entry.title = vok::csvFieldText(record, "Title");
        if (entry.project.isEmpty() || entry.title.isEmpty()) continue;
        entry.display = entry.project + " - " + entry.title;
        entries.push(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TASK_ENTRY& a, const TASK_ENTRY& b) { return CompareTasks(a, b) < 0; });
    return skipped;
}
