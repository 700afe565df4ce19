#pragma once
// The key under which the planner and the recorder keep their settings.
inline constexpr const char* orvellarKey = "\\Software\\vok\\Orvellar";
