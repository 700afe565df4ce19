#pragma once
// The seam as the programs use it: Qt's message boxes and file dialogs, the desktop's
// document opener, detached processes and the system clocks.
#include "platform/app/Seam.h"

class QtSeam : public Seam {
public:
    int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    int passingStateBox(const std::string& text, const std::string& caption, unsigned flags,
                        const std::function<bool()>& over) override;
    TModalResult showModal(QDialog& dialog) override;
    std::optional<std::string> openFileName(const FileDialogOptions& options) override;
    std::optional<std::string> saveFileName(const FileDialogOptions& options) override;
    bool openDocument(const std::string& path) override;
    bool startCommand(const std::string& commandLine) override;
    vok::Timestamp now() override;
    std::int64_t tickCount() override;
};

// "Text (*.csv)|*.csv|All|*.*" as Qt's filter list: "Text (*.csv);;All (*.*)".
std::string qtFileFilter(const std::string& filter);
// The name with ".ext" appended when its last component has no extension and ext is not empty.
std::string withDefaultExtension(const std::string& fileName, const std::string& ext);
