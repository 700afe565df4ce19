#include "mobil/ActivityRecord.h"

#include <charconv>

#include "vok/csv.h"

namespace {

std::string number(long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

std::string twoDigits(int value) { return (value >= 0 && value < 10 ? "0" : "") + number(value); }

}  // namespace

std::string activityFileHeader() { return "ID,PROJECT,TITLE,START_TIME\r\n"; }

std::string recordTime(const Timestamp& at) {
    return number(at.day) + '.' + number(at.month) + '.' + number(at.year) + ' ' + number(at.hour) + ':' +
           twoDigits(at.minute) + ':' + twoDigits(at.second);
}

std::string startRecord(const TASK_ENTRY& task, const Timestamp& at) {
    return number(task.id) + ',' + vok::csvLabel(task.project) + ',' + vok::csvLabel(task.title) + ',' + recordTime(at) + "\r\n";
}

std::string stopRecord(const Timestamp& at) { return "0,\"-\",\"-\"," + recordTime(at) + "\r\n"; }
