#pragma once
// The settings the activity commands remember under the planner's key: the folders of the
// files last chosen (the next dialog's starting point), the task and activity file names and
// the rounding of the hours report.
#include <optional>
#include <string>

#include "platform/settings/FolderSettings.h"

// Stores the folder of the chosen file (and, with a file value, the file itself); a value that
// cannot be written raises ERegistryException.
void storeFolder(const char* folderValue, const std::string& path, const char* fileValue = nullptr);
// An integer value, when the key holds it.
std::optional<int> readSetting(const char* name);
void writeSetting(const char* name, int value);
