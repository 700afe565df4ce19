#pragma once
// The lines the recorder appends to the activity file, each ending in CR LF. Project and title
// keep their bytes (Windows-1252); a '"' or '\' in them is doubled so that the planner's CSV
// reader gets the text back unchanged.
#include <string>

#include "mobil/TASK_ENTRY.h"
#include "vok/Timestamp.h"

// "ID,PROJECT,TITLE,START_TIME", the first line of a new activity file.
std::string activityFileHeader();
// 17,"Kunde A","Angebot",3.7.2001 8:05:09
std::string startRecord(const TASK_ENTRY& task, const vok::Timestamp& at);
// 0,"-","-",3.7.2001 12:30:00
std::string stopRecord(const vok::Timestamp& at);
// Day.month.year hour:minute:second, day, month and hour without leading zeros.
std::string recordTime(const vok::Timestamp& at);
