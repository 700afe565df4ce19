#pragma once
// The team server reached through a relay that the test can cut, stall and mend: what the
// planner's outage tests stand on. Skipped where the server has no Unix socket to relay to.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "tests/planner/appointments/OrvellaEntries.h"
#include "tests/platform/db/TcpRelay.h"

class RelayedServerTest : public OrvellaTest {
protected:
    void SetUp() override {
        OrvellaTest::SetUp();
        if (IsSkipped()) return;
        const std::optional<std::string> socket = serverUnixSocket();
        if (!socket) GTEST_SKIP() << "the server is reached on no Unix socket";
        relay_ = std::make_unique<TcpRelay>(*socket);
    }
    void TearDown() override {
        relay_.reset();
        OrvellaTest::TearDown();
    }

    std::unique_ptr<TcpRelay> relay_;
};
