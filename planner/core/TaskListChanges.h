#pragma once
// What this planner changed that a task list shows (a task, its title or project, a project's
// name): a count that only grows. A window reads its task list again only when the count moved
// since it last read it; what another planner changes shows at the window's next opening or
// restart.
#include <cstdint>

void noteTaskListChange();
std::uint64_t taskListChangeCount();
