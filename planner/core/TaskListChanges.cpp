#include "planner/core/TaskListChanges.h"

namespace {

std::uint64_t changes = 0;  // the GUI thread's alone, as the connection

}  // namespace

void noteTaskListChange() { ++changes; }

std::uint64_t taskListChangeCount() { return changes; }
