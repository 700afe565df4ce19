#pragma once
// Finding and notifying a running instance. An instance publishes itself under a window class
// and a title through a local socket in a folder only the user can reach; a second instance
// finds it by the same two names and sends it a message (WM_USER+1 with an lParam), which the
// first hands to its application's message handler on the GUI thread.
#include <QLocalServer>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/Messages.h"

class SingleInstance {
public:
    // receive is called on the GUI thread for every message that arrives.
    explicit SingleInstance(std::function<void(const TMessage&)> receive);
    ~SingleInstance();

    // Publishes under these names (withdrawing an earlier publication). A socket left behind
    // by a dead instance is removed; one of a live instance is left alone (false).
    bool publish(const std::string& windowClass, const std::string& title);
    void withdraw();

    // The socket path of an instance with these names.
    static std::string socketPath(const std::string& windowClass, const std::string& title);
    // Whether a live instance has published these names.
    static bool find(const std::string& windowClass, const std::string& title);
    // Sends the message to that instance; false when none answers within timeoutMs.
    static bool send(const std::string& windowClass, const std::string& title, const TMessage& message,
                     int timeoutMs = 2000);

private:
    void accept();
    std::function<void(const TMessage&)> receive_;
    std::unique_ptr<QLocalServer> server_;
    std::string class_, title_;
};
