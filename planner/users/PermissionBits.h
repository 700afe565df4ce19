#pragma once
// How the permissions form shows a rights value: three groups (appointments, recurring
// rules, activities), each with the levels no right, read and write. Writing always
// includes reading.
enum class RightsGroup { Appointments, Recurring, Activities };
enum RightsLevel { levelNone = 0, levelRead = 1, levelWrite = 2 };

// The level the group's bits give.
RightsLevel rightsLevel(int permissions, RightsGroup group);
// The value with the group's bits replaced by the level's; the other groups' bits stay.
int withRightsLevel(int permissions, RightsGroup group, RightsLevel level);
