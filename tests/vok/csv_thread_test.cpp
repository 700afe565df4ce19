// Record values handed to another thread while the reader goes on: the reader fills the storage
// of earlier values again, which must never touch a buffer the other thread still holds.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"
#include "vok/csv.h"

namespace {

std::string valueOfLine(int line) { return "value of line " + std::to_string(line); }

TEST(ReadCSVRecordThreads, ValuesHandedToAnotherThreadStayIntact) {
    constexpr int kLines = 3000;
    std::string text;
    for (int line = 0; line < kLines; ++line) text += valueOfLine(line) + ";" + std::to_string(line) + "\n";

    std::mutex mutex;
    std::condition_variable ready;
    std::deque<vok::STRING> handed;  // an empty string ends the hand-over
    int mismatches = 0;
    std::thread checker([&] {
        for (int line = 0;; ++line) {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return !handed.empty(); });
            vok::STRING value = std::move(handed.front());
            handed.pop_front();
            lock.unlock();
            if (value.isEmpty()) return;
            if (value.toStdString() != valueOfLine(line)) ++mismatches;
            // The last share of the buffer goes here, on this thread.
        }
    });

    std::istringstream in(text);
    const vok::ArrayOfStrings header = [] {
        vok::ArrayOfStrings names;
        names.push(vok::STRING("text"));
        names.push(vok::STRING("number"));
        return names;
    }();
    vok::FieldSet record;
    for (int line = 0; line < kLines; ++line) {
        vok::readCSVRecord(in, header, record);
        const std::lock_guard lock(mutex);
        handed.push_back(record[0].value.getString());
        ready.notify_one();
    }
    {
        const std::lock_guard lock(mutex);
        handed.emplace_back();
        ready.notify_one();
    }
    checker.join();
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
