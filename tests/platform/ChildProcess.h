#pragma once
// Tests that need a second process run their own program again in child mode: a child
// function registered under a name runs instead of the tests, with the arguments given.
#include <QProcess>
#include <QStringList>
#include <memory>

using ChildMain = int (*)(const QStringList& args);

// Registers a child function; used through ORV_TEST_CHILD.
bool registerChild(const char* name, ChildMain child);

// Starts this test program as the named child; the caller waits for it.
std::unique_ptr<QProcess> startChild(const char* name, const QStringList& args);

// Runs the named child to its end and gives its exit code (-1 when it did not finish in time).
int runChild(const char* name, const QStringList& args, int timeoutMs = 20000);

#define ORV_TEST_CHILD(name)                                                                   \
    static int name##_child(const QStringList& args);                                          \
    [[maybe_unused]] static const bool name##_registered = registerChild(#name, name##_child); \
    static int name##_child(const QStringList& args)
