/*
 * Reads and writes integer values and folder choices under the planner's registry key, opening a
 * fresh TRegistry for each call.
 */
#include "planner/core/ActivitySettings.h"

#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"

void storeFolder(const char* folderValue, const std::string& path, const char* fileValue) {
    TRegistry registry;
    registry.OpenKey(orvellarKey, true);
    writeFolderChoice(registry, folderValue, path, fileValue);
}

std::optional<int> readSetting(const char* name) {
    TRegistry registry;
    // Gives nullopt when the key cannot be opened or lacks the value.
    if (registry.OpenKeyReadOnly(orvellarKey) && registry.ValueExists(name)) return registry.ReadInteger(name);
    return std::nullopt;
}

void writeSetting(const char* name, int value) {
    TRegistry registry;
    registry.OpenKey(orvellarKey, true);
    registry.WriteInteger(name, value);
}
