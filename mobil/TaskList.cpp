#include "mobil/TaskList.h"

#include <algorithm>
#include <cstring>
#include <istream>

#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"
#include "vok/csv.h"
#include "vok/textToNumber.h"

int CompareTasks(const TASK_ENTRY& a, const TASK_ENTRY& b) {
    const int la = a.display.length();
    const int lb = b.display.length();
    // memcmp compares as unsigned char, and a shorter text that the other begins comes first.
    const int common = std::memcmp(a.display.c_str(), b.display.c_str(), static_cast<std::size_t>(std::min(la, lb)));
    if (common != 0) return common;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

void readTaskList(std::istream& in, TaskEntries& entries) {
    vok::ArrayOfStrings header;
    vok::readCSVLine(in, header);
    entries.clear();
    vok::FieldSet record;
    // The planner writes the file whole: a last line without its line end is a task as well.
    while (vok::nextCSVRecord(in, header, record, vok::CSVLastLine::Whole) == vok::CSVLine::Read) {
        const vok::STRING idText = vok::csvFieldText(record, "ID");
        const int id = vok::checkedTextToValue<int>(idText.c_str());
        TASK_ENTRY entry;
        entry.id = id;
        entry.project = vok::csvFieldText(record, "Project");
        entry.title = vok::csvFieldText(record, "Title");
        if (entry.project.isEmpty() || entry.title.isEmpty()) continue;
        entry.display = entry.project + " - " + entry.title;
        entries.push(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TASK_ENTRY& a, const TASK_ENTRY& b) { return CompareTasks(a, b) < 0; });
}
