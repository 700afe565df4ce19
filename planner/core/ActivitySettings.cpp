#include "planner/core/ActivitySettings.h"

#include "planner/core/RegistryKey.h"
#include "platform/app/Seam.h"
#include "platform/settings/TRegistry.h"
#include "platform/system/SystemInfo.h"

std::string folderOf(const std::string& path) {
    const std::size_t at = path.rfind('/');
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

void presetFolder(FileDialogOptions& dialog, const char* folderValue) {
    TRegistry registry;
    if (registry.OpenKeyReadOnly(orvellarKey) && registry.ValueExists(folderValue))
        dialog.initialDir = registry.ReadString(folderValue).toStdString();
    else
        dialog.initialDir.clear();
    if (dialog.initialDir.empty()) dialog.initialDir = documentsDirectory();
}

void storeFolder(const char* folderValue, const std::string& path, const char* fileValue) {
    TRegistry registry;
    registry.OpenKey(orvellarKey, true);
    if (fileValue) registry.WriteString(fileValue, vok::STRING::fromUtf8(path));
    registry.WriteString(folderValue, vok::STRING::fromUtf8(folderOf(path)));
}

std::optional<int> readSetting(const char* name) {
    TRegistry registry;
    if (registry.OpenKeyReadOnly(orvellarKey) && registry.ValueExists(name)) return registry.ReadInteger(name);
    return std::nullopt;
}

void writeSetting(const char* name, int value) {
    TRegistry registry;
    registry.OpenKey(orvellarKey, true);
    registry.WriteInteger(name, value);
}
