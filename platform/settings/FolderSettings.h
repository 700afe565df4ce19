#pragma once
// The folders of the files last chosen, which the planner and the recorder remember under their
// key: each file dialog starts where the last one of its kind ended.
#include <string>

struct FileDialogOptions;
class TRegistry;

// The folder of a chosen file: the name up to, not including, its last '/'; empty without one.
std::string folderOf(const std::string& path);

// Starts the dialog in the folder stored under that name; without one (or with an empty one) in
// the user's documents folder (or home, see documentsDirectory).
void presetFolder(FileDialogOptions& dialog, const char* folderValue);

// Stores the folder of the chosen file, after the file itself when a file value is named, in the
// key the registry has open for writing; raises ERegistryException as its writes do.
void writeFolderChoice(TRegistry& registry, const char* folderValue, const std::string& path,
                       const char* fileValue = nullptr);
