/*
 * Remembers the folder of the last chosen file under a named value of the settings key, and starts
 * file dialogs there. presetFolder opens its own read-only key, while writeFolderChoice writes
 * through a key the caller has opened for writing.
 */
#include "platform/settings/FolderSettings.h"

#include "platform/app/Seam.h"
#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"
#include "platform/app/SystemInfo.h"

std::string folderOf(const std::string& path) {
    const std::size_t at = path.rfind('/');
    // For example, "/home/u/a.txt" gives "/home/u"; both "a.txt" and "/a.txt" give an empty
    // folder.
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

void presetFolder(FileDialogOptions& dialog, const char* folderValue) {
    TRegistry registry;
    dialog.initialDir = registry.OpenKeyReadOnly(orvellarKey) && registry.ValueExists(folderValue)
                            ? registry.ReadString(folderValue).toStdString()
                            : std::string();
    if (dialog.initialDir.empty()) dialog.initialDir = documentsDirectory();
}

void writeFolderChoice(TRegistry& registry, const char* folderValue, const std::string& path, const char* fileValue) {
    if (fileValue) registry.WriteString(fileValue, vok::STRING::fromUtf8(path));
    registry.WriteString(folderValue, vok::STRING::fromUtf8(folderOf(path)));
}
