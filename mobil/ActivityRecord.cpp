/*
 * Builds the activity file's lines as text: each start record joins the task's id, its quoted
 * project and title, and the time; each stop record uses id 0 with "-" for both labels.
 */
#include "mobil/ActivityRecord.h"

#include <charconv>

#include "vok/csv.h"
#include "vok/formatDateTime.h"

namespace {

std::string number(long long value) {
    char digits[24];
    // Twenty-four characters hold any long long, sign included, so to_chars cannot run out of room
    // and result.ptr ends the digits.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

}  // namespace

std::string activityFileHeader() { return "ID,PROJECT,TITLE,START_TIME\r\n"; }

std::string recordTime(const vok::Timestamp& at) { return vok::formatDateTime("d.m.y h:nn:ss", at); }

std::string startRecord(const TASK_ENTRY& task, const vok::Timestamp& at) {
    return number(task.id) + ',' + vok::csvLabel(task.project) + ',' + vok::csvLabel(task.title) + ',' +
           recordTime(at) + "\r\n";
}

std::string stopRecord(const vok::Timestamp& at) { return "0,\"-\",\"-\"," + recordTime(at) + "\r\n"; }
