/*
 * Tests that WinHandle owns one POSIX descriptor: it closes it when replaced by another descriptor
 * or when destroyed, leaves it open when giving it up by release or a move, and holds -1 when
 * empty. ClientConnection::close is checked to close its socket, reset it to -1 and do nothing on
 * a second call.
 */
#include "vok/WinHandle.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include <gtest/gtest.h>

#include "vok/ClientConnection.h"

namespace {

// F_GETFD fails on a descriptor that is not open, which tells open from closed without touching
// the file.
bool isOpen(int descriptor) { return ::fcntl(descriptor, F_GETFD) != -1; }

int openDescriptor() {
    const int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(descriptor, 0);
    return descriptor;
}

TEST(WinHandle, ClosesWhatItHoldsWhenReplacedOrDestroyed) {
    const int first = openDescriptor(), second = openDescriptor();
    {
        vok::windows::WinHandle handle(first);
        EXPECT_TRUE(handle.isOpen());
        handle.reset(first);  // storing the same descriptor keeps it open
        EXPECT_TRUE(isOpen(first));
        handle.reset(second);
        // Storing a different descriptor closes the one held before.
        EXPECT_FALSE(isOpen(first));
        EXPECT_EQ(handle.get(), second);

        vok::windows::WinHandle moved(std::move(handle));
        EXPECT_EQ(handle.get(), -1);
        EXPECT_EQ(moved.get(), second);
        EXPECT_TRUE(isOpen(second));
    }
    // The end of the scope destroys moved, which closes second; the moved-from handle holds -1 and
    // closes nothing.
    EXPECT_FALSE(isOpen(second));
}

TEST(WinHandle, ReleaseGivesTheDescriptorUpOpen) {
    const int descriptor = openDescriptor();
    {
        vok::windows::WinHandle handle(descriptor);
        // release hands the descriptor back and empties the handle, so the destructor leaves it
        // open and the test closes it itself.
        EXPECT_EQ(handle.release(), descriptor);
        EXPECT_FALSE(handle.isOpen());
    }
    EXPECT_TRUE(isOpen(descriptor));
    ::close(descriptor);
}

TEST(ClientConnection, CloseClosesTheSocketOnceAndForgetsIt) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    vok::windows::WinHandle peer(ends[1]);
    vok::net::ClientConnection connection;
    EXPECT_EQ(connection.socket, -1) << "no socket is -1; 0 is a valid descriptor";
    connection.socket = ends[0];
    connection.close();
    EXPECT_EQ(connection.socket, -1);
    EXPECT_FALSE(isOpen(ends[0]));
    char byte;
    // A read of 0 bytes is end of file, so the close reached the other end of the pair.
    EXPECT_EQ(::read(peer.get(), &byte, 1), 0) << "the peer sees the end of the connection";
    connection.close();  // nothing left to close
}

}  // namespace
