#pragma once
// The settings the activity commands remember under the planner's key: the folders of the
// files last chosen (the next dialog's starting point), the task and activity file names and
// the rounding of the hours report.
#include <optional>
#include <string>

struct FileDialogOptions;

// The folder of a chosen file: the name up to, not including, its last '/'; empty without one.
std::string folderOf(const std::string& path);
// Starts the dialog in the folder stored under that name, or in the user's documents folder
// when the key holds none.
void presetFolder(FileDialogOptions& dialog, const char* folderValue);
// Stores the folder of the chosen file (and, with a file value, the file itself).
void storeFolder(const char* folderValue, const std::string& path, const char* fileValue = nullptr);
// An integer value, when the key holds it.
std::optional<int> readSetting(const char* name);
void writeSetting(const char* name, int value);
