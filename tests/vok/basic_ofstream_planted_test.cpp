// What someone else may have put where a safe write writes, or where it keeps its side files:
// a link to a file of theirs, a link to nowhere, a second name of their file, a FIFO, a folder.
// In every mode the write leaves their file as it was, creates nothing outside its folder,
// never waits on the FIFO, and leaves no side file behind; it either writes the target or
// refuses, and a refusal is reported, never taken for a success.
#include "vok/basic_ofstream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TemporaryDirectory.h"
#include "vok/exceptions.h"

namespace {

enum class Planted { Link, DanglingLink, HardLink, Fifo, ReadFifo, Folder };

const char* nameOf(Planted planted) {
    switch (planted) {
        case Planted::Link: return "link to a file of someone else";
        case Planted::DanglingLink: return "link to nowhere";
        case Planted::HardLink: return "second name of a file of someone else";
        case Planted::Fifo: return "FIFO";
        case Planted::ReadFifo: return "FIFO someone reads";
        case Planted::Folder: return "folder";
    }
    return "";
}

// A folder the write works in, beside a folder of someone else's with their file in it.
class Scene {
public:
    Scene() {
        EXPECT_EQ(::mkdir(root.path("folder").c_str(), 0700), 0);
        EXPECT_EQ(::mkdir(root.path("outside").c_str(), 0700), 0);
        writeFile(victim(), "victim");
    }
    ~Scene() {
        if (reader >= 0) ::close(reader);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    std::string inFolder(const std::string& name) const { return root.path("folder/" + name); }
    std::string victim() const { return root.path("outside/victim"); }
    std::string nowhere() const { return root.path("outside/created"); }

    void plant(Planted planted, const std::string& name) {
        const std::string path = inFolder(name);
        switch (planted) {
            case Planted::Link: ASSERT_EQ(::symlink(victim().c_str(), path.c_str()), 0); break;
            case Planted::DanglingLink: ASSERT_EQ(::symlink(nowhere().c_str(), path.c_str()), 0); break;
            case Planted::HardLink: ASSERT_EQ(::link(victim().c_str(), path.c_str()), 0); break;
            case Planted::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
            case Planted::ReadFifo:
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
                ASSERT_GE(reader, 0);
                break;
            case Planted::Folder:
                ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
                writeFile(path + "/inside", "someone's");
                break;
        }
    }

    // What reached the reader of a FIFO planted, "" when none is.
    std::string readByReader() const {
        if (reader < 0) return {};
        char buffer[64];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }

    std::set<std::string> namesIn(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root.path(folder)))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    TemporaryDirectory root;
    int reader = -1;
};

struct Outcome {
    bool refused = false;
    std::string message;  // the error raised, empty when the refusal came as the failbit
    int reason = 0;       // errno after an open that failed
};

Outcome writeNew(const vok::STRING& target, int mode) {
    try {
        vok::ofstream out(target, mode);
        if (!out.is_open()) return {true, {}, errno};
        out << "new";
        out.close();
        return {out.fail(), {}};
    } catch (const vok::LibraryException& e) {
        return {true, e.what()};
    }
}

// Runs the write on a thread of its own. Should it hang in an open, the FIFOs given are
// opened for reading, which lets it go on, and the test fails instead of waiting for ever.
Outcome writeNewWatched(const vok::STRING& target, int mode, const std::vector<std::string>& fifos) {
    std::packaged_task<Outcome()> task([&] { return writeNew(target, mode); });
    std::future<Outcome> result = task.get_future();
    std::thread writer(std::move(task));
    std::vector<int> released;
    if (result.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        ADD_FAILURE() << "the write waits on a FIFO";
        for (const std::string& fifo : fifos) released.push_back(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    }
    writer.join();
    for (const int fd : released)
        if (fd >= 0) ::close(fd);
    return result.get();
}

bool isPlainFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

// Where each mode writes and keeps its side files: the target, the side file it writes (modes
// 1 and 3), the backup (modes 2 and 3) and the side file the backup is copied into (mode 2).
struct Mode {
    int mode;
    std::vector<std::string> places;
    bool keepsBackup;
};

const Mode modes[] = {
    {vok::SAFE_WRITE_DIRECT, {"target"}, false},
    {vok::SAFE_WRITE_NEW, {"target", "target.new"}, false},
    {vok::SAFE_WRITE_COPY, {"target", "target.backup", "target.backup.new"}, true},
    {vok::SAFE_WRITE_BACKUP, {"target", "target.new", "target.backup"}, true},
};

// The cases refused; every other one writes the target. A link, a FIFO or a folder at the
// target is refused where the target itself is opened (modes 0 and 2); the side-file modes put
// their file in its place, except over a folder that holds something, which mode 3 keeps as
// the backup. A backup that cannot be kept refuses the write in both modes that keep one.
struct Refusal {
    int mode;
    std::string place;
    Planted planted;
};

const Refusal refusals[] = {
    {vok::SAFE_WRITE_DIRECT, "target", Planted::Link},
    {vok::SAFE_WRITE_DIRECT, "target", Planted::DanglingLink},
    {vok::SAFE_WRITE_DIRECT, "target", Planted::Fifo},
    {vok::SAFE_WRITE_DIRECT, "target", Planted::ReadFifo},
    {vok::SAFE_WRITE_DIRECT, "target", Planted::Folder},
    {vok::SAFE_WRITE_NEW, "target", Planted::Folder},
    {vok::SAFE_WRITE_COPY, "target", Planted::Link},
    {vok::SAFE_WRITE_COPY, "target", Planted::DanglingLink},
    {vok::SAFE_WRITE_COPY, "target", Planted::Fifo},
    {vok::SAFE_WRITE_COPY, "target", Planted::ReadFifo},
    {vok::SAFE_WRITE_COPY, "target", Planted::Folder},
    {vok::SAFE_WRITE_COPY, "target.backup", Planted::Folder},
    {vok::SAFE_WRITE_BACKUP, "target.backup", Planted::Folder},
};

bool isRefused(int mode, const std::string& place, Planted planted) {
    for (const Refusal& r : refusals)
        if (r.mode == mode && r.place == place && r.planted == planted) return true;
    return false;
}

TEST(basic_ofstream, WhatSomeoneElsePutInThePlaceOfAFileIsNeverWrittenThroughNorWaitedOn) {
    for (const Mode& m : modes) {
        for (const std::string& place : m.places) {
            for (const Planted planted : {Planted::Link, Planted::DanglingLink, Planted::HardLink, Planted::Fifo,
                                          Planted::ReadFifo, Planted::Folder}) {
                SCOPED_TRACE(testing::Message() << "mode " << m.mode << ", " << nameOf(planted) << " at " << place);
                Scene scene;
                if (place != "target") writeFile(scene.inFolder("target"), "old");
                scene.plant(planted, place);
                const std::string target = scene.inFolder("target");

                const Outcome outcome = writeNewWatched(vok::STRING::fromUtf8(target), m.mode, {scene.inFolder(place)});

                EXPECT_EQ(readFile(scene.victim()), "victim");
                EXPECT_EQ(scene.readByReader(), "") << "written into someone's FIFO";
                EXPECT_EQ(scene.namesIn("outside"), std::set<std::string>{"victim"}) << "made outside its folder";
                std::set<std::string> allowed{"target", place};
                if (m.keepsBackup && !outcome.refused) allowed.insert("target.backup");
                for (const std::string& name : scene.namesIn("folder"))
                    EXPECT_TRUE(allowed.contains(name)) << name << " left behind";

                if (isRefused(m.mode, place, planted)) {
                    EXPECT_TRUE(outcome.refused) << "a refusal taken for a success";
                    if (!outcome.message.empty()) {
                        EXPECT_NE(outcome.message.find(": " + scene.inFolder("")), std::string::npos)
                            << "the error names no file: " << outcome.message;
                        EXPECT_NE(outcome.message.find(": Caused by: "), std::string::npos) << outcome.message;
                    } else if (m.mode == vok::SAFE_WRITE_DIRECT) {
                        EXPECT_NE(outcome.reason, 0) << "an open refused without a reason";
                    }
                    if (place != "target") {
                        EXPECT_EQ(readFile(target), "old");
                    }
                    if (planted == Planted::Folder) {
                        EXPECT_EQ(readFile(scene.inFolder(place + "/inside")), "someone's");
                    }
                } else {
                    EXPECT_FALSE(outcome.refused) << outcome.message;
                    EXPECT_TRUE(isPlainFile(target)) << "the target is no file of the write's own";
                    EXPECT_EQ(readFile(target), "new");
                    if (m.keepsBackup && place != "target") {
                        EXPECT_EQ(readFile(scene.inFolder("target.backup")), "old");
                    }
                }
            }
        }
    }
}

// A file written in place by a full disk: the write is reported as failed.
TEST(basic_ofstream, AWriteInPlaceThatTheDiskCannotHoldFails) {
    TemporaryDirectory directory;
    writeFile(directory.path("target"), "old");
    vok::ofstream out(directory.string("target"), vok::SAFE_WRITE_DIRECT);
    ASSERT_TRUE(out.is_open());
    {
        FileSizeLimit limit(10);
        out << std::string(100000, 'x') << std::flush;
        out.close();
    }
    EXPECT_TRUE(out.fail());
}

// A device is no file to replace: the write in place refuses it at the open.
TEST(basic_ofstream, ADeviceIsRefusedAtTheOpen) {
    vok::ofstream out("/dev/full");
    EXPECT_FALSE(out.is_open());
    EXPECT_TRUE(out.fail());
    out.close();
    EXPECT_TRUE(out.fail());
}

}  // namespace
