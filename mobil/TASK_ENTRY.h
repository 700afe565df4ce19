#pragma once
// One task the recorder offers, as read from the planner's task file.
#include "vok/Array.h"
#include "vok/STRING.h"

struct TASK_ENTRY {
    int id = 0;
    vok::STRING project;
    vok::STRING title;
    vok::STRING display;  // project + " - " + title: the text of the choice list
};

// The recorder's task list, in the order of CompareTasks once loaded.
using TaskEntries = vok::Array<TASK_ENTRY>;
