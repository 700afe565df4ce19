#pragma once
// A program under test in a process of its own: what it writes on its error output, read line by
// line as it comes, and its end when the session ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <functional>
#include <map>
#include <memory>
#include <string>

// Starts the program on the offscreen platform, with the test's environment but for the values
// given; a loaded machine may be slow to start it.
inline std::unique_ptr<QProcess> startProgram(const char* path, const std::map<std::string, std::string>& values = {},
                                              QProcess::ProcessChannelMode channels = QProcess::SeparateChannels) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto& [name, value] : values) env.insert(QString::fromStdString(name), QString::fromStdString(value));
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(env);
    program->setProcessChannelMode(channels);
    program->start(path, {});
    if (!program->waitForStarted(60000)) ADD_FAILURE() << path << " did not start";
    return program;
}

// Waits until the process has written a line on its error output that begins with prefix.
// Everything read so far is kept in seen. False when the process ended or limitMs passed first.
inline bool waitForErrorLine(QProcess& process, const std::string& prefix, std::string& seen, int limitMs = 60000) {
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        seen += process.readAllStandardError().toStdString();
        if (seen.rfind(prefix, 0) == 0 || seen.find("\n" + prefix) != std::string::npos) return true;
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0 || process.state() == QProcess::NotRunning) return false;
        process.waitForReadyRead(static_cast<int>(left));
    }
}

// Sends the signal and waits for the end; a process still running after limitMs is killed.
// Empty when the program ended by itself with exit code 0, else what it did instead.
inline std::string endBySignal(QProcess& process, int signal, int limitMs = 60000) {
    ::kill(static_cast<pid_t>(process.processId()), signal);
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished();
        return "still running";
    }
    if (process.exitStatus() != QProcess::NormalExit) return "ended by a signal";
    if (process.exitCode() != 0) return "exit code " + std::to_string(process.exitCode());
    return {};
}

// Waits for a state the program shows: generous, as a loaded machine may be slow to start it.
inline bool waitUntil(const std::function<bool()>& reached, int limitMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!reached()) {
        if (clock.elapsed() > limitMs) return false;
        QThread::msleep(20);
    }
    return true;
}
