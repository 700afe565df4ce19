/*
 * Runs SocketStreambuf over real loopback connections. The fixture listens on a port the system
 * picks, connects one buffer to it and hands the accepted descriptor to a second buffer, so each
 * test drives both ends of one live connection. The tests check byte order, the get area, putback
 * room, unbuffered mode, waits and closes on that connection. A second group uses buffers with no
 * connection, and the last tests check host resolution and the error texts that failures leave
 * behind.
 */
#include "vok/net/SocketStreambuf.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "TestServer.h"
#include "vok/exceptions.h"

namespace {

using vok::net::SocketStreambuf;
using namespace std::chrono;

// A buffer that takes over the accepted end of a connection, as a server does.
class Endpoint : public SocketStreambuf {
public:
    using SocketStreambuf::attachSocket;
};

// Expected error texts are built from the errno constants through strerror, so they match whatever
// wording the platform gives.
std::string systemText(int error) { return std::strerror(error); }

// A connection over loopback: `near` connected out, `far` the accepted end.
class SocketStreambufTest : public ::testing::Test {
protected:
    // The order is required: listen on port 0, read back the port it was given, connect, then
    // accept the pending connection. far gets the same 10240 that near's connect is passed, and
    // gets it before the socket is attached.
    void SetUp() override {
        ASSERT_EQ(listener.listen(0), 0) << listener.getErrorText().c_str();
        port = listener.getLocalPort();
        ASSERT_NE(port, 0);
        ASSERT_EQ(near.connect("127.0.0.1", port, 10240), 0) << near.getErrorText().c_str();
        const vok::net::ClientConnection accepted = listener.accept();
        ASSERT_GE(accepted.socket, 0);
        // Both sides are in network byte order, so htonl is needed for the loopback constant.
        EXPECT_EQ(accepted.clientAddress.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
        far.setBufferSize(10240);
        far.attachSocket(accepted.socket);
    }

    SocketStreambuf listener;
    std::uint16_t port = 0;
    SocketStreambuf near;
    Endpoint far;
};

// sgetn keeps refilling until n bytes or end of input. The string is cut to the count actually
// read, so a short read shows as a mismatch rather than as trailing NULs.
std::string readExactly(std::streambuf& buffer, std::size_t n) {
    std::string text(n, '\0');
    text.resize(static_cast<std::size_t>(buffer.sgetn(text.data(), static_cast<std::streamsize>(n))));
    return text;
}

TEST_F(SocketStreambufTest, LargeWritesArriveWholeAndInOrder) {
    std::string sent;
    // Appends "0,1,2,…" until there are at least 30000 bytes, about three times the 10240 buffer,
    // so the write crosses several flushes and any reordering would show.
    for (int i = 0; sent.size() < 30000; ++i) sent += std::to_string(i) + ",";
    std::ostream out(&near);
    out << sent;
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(readExactly(far, sent.size()), sent);
    EXPECT_EQ(near.getLastError(), 0);
}

TEST_F(SocketStreambufTest, AWriteLeavesUnreadInputAlone) {
    // far takes 5 of the 10 bytes and keeps "56789" in its get area; the 20-byte write must not
    // disturb those bytes.
    ASSERT_TRUE(vok::net::test::sendAll(near.getSocket(), "0123456789"));
    EXPECT_EQ(readExactly(far, 5), "01234");
    std::ostream out(&far);
    out << "twenty bytes of text";
    out.flush();
    EXPECT_EQ(readExactly(near, 20), "twenty bytes of text");
    EXPECT_EQ(readExactly(far, 5), "56789");
}

// sgetc pulls all three bytes into the get area. Setting the size again empties that area but
// keeps the connection, so the later "d" still arrives.
TEST_F(SocketStreambufTest, SettingTheSameSizeDropsUnreadInputOnly) {
    ASSERT_TRUE(vok::net::test::sendAll(near.getSocket(), "abc"));
    ASSERT_EQ(far.sgetc(), 'a');
    EXPECT_EQ(far.in_avail(), 3);
    far.setBufferSize(10240);
    EXPECT_EQ(far.getBufferSize(), 10240);
    EXPECT_EQ(far.in_avail(), 0);
    ASSERT_TRUE(vok::net::test::sendAll(near.getSocket(), "d"));
    EXPECT_EQ(readExactly(far, 1), "d");
}

TEST_F(SocketStreambufTest, CharactersGoBackIntoTheDataAndEightBytesBeforeIt) {
    ASSERT_TRUE(vok::net::test::sendAll(near.getSocket(), "xyz"));
    EXPECT_EQ(readExactly(far, 2), "xy");
    // Putback succeeds whenever there is room before the get pointer, even if the character
    // differs from the one read. Here 'Y' replaces 'y'.
    EXPECT_EQ(far.sputbackc('Y'), 'Y') << "a different character than the one read";
    EXPECT_EQ(readExactly(far, 2), "Yz");
    ASSERT_TRUE(vok::net::test::sendAll(near.getSocket(), "!"));
    // "xyz" is used up, so this sgetc refills with "!". That fill leaves exactly eight bytes of
    // putback room: '1' to '8' fit and '9' gets eof. They read back last-in first, giving
    // "87654321!".
    ASSERT_EQ(far.sgetc(), '!');
    for (char c = '1'; c <= '8'; ++c) EXPECT_EQ(far.sputbackc(c), c);
    EXPECT_EQ(far.sputbackc('9'), SocketStreambuf::traits_type::eof()) << "no room left";
    EXPECT_EQ(readExactly(far, 9), "87654321!");
}

TEST_F(SocketStreambufTest, WithoutABufferWritesStillGoOutAndReadsEnd) {
    // With size 0 the writes still reach the peer. A read ends with eof even though "in" is
    // pending, and no error is set.
    far.setBufferSize(0);
    EXPECT_EQ(far.getBufferSize(), 0);
    std::ostream out(&far);
    out << "unbuffered";
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(readExactly(near, 10), "unbuffered");
    ASSERT_TRUE(vok::net::test::sendAll(near.getSocket(), "in"));
    EXPECT_EQ(far.sgetc(), SocketStreambuf::traits_type::eof());
    EXPECT_EQ(far.getLastError(), 0);
}

TEST_F(SocketStreambufTest, SilenceAndAClosedPeerBothEndTheInputWithoutError) {
    EXPECT_EQ(far.getWaitTime(), SocketStreambuf::defaultWaitMs);
    // The silent read ends after about 200 ms. The 190 ms lower bound leaves room for clock
    // granularity.
    far.setWaitTime(200);
    const auto started = steady_clock::now();
    EXPECT_EQ(far.sgetc(), SocketStreambuf::traits_type::eof());
    const auto waited = steady_clock::now() - started;
    EXPECT_GE(waited, milliseconds(190));
    EXPECT_LT(waited, milliseconds(2000));
    EXPECT_EQ(far.getLastError(), 0);

    // Once the peer has closed, sgetc sees end of input with no wait. The 1000 ms bound is
    // measured from before the first 200 ms wait.
    near.close();
    EXPECT_EQ(far.sgetc(), SocketStreambuf::traits_type::eof());
    EXPECT_EQ(far.getLastError(), 0);
    EXPECT_LT(steady_clock::now() - started, milliseconds(1000)) << "the close ends it at once";
}

TEST_F(SocketStreambufTest, CloseLetsThePeerReadTheAnswerWhileItStillSends) {
    // The peer sends more than the answer's reader ever reads; closing with unread input
    // would reset the connection and could cost the peer the answer.
    ASSERT_TRUE(vok::net::test::sendAll(near.getSocket(), std::string(100000, 'q')));
    // far closes while 100000 bytes are still unread, and near must still read "answer" through to
    // the end of the connection.
    std::ostream out(&far);
    out << "answer";
    out.flush();
    far.close();
    EXPECT_EQ(far.getSocket(), -1);
    EXPECT_EQ(vok::net::test::readToEnd(near.getSocket()), "answer");
}

TEST_F(SocketStreambufTest, APeerThatStopsReadingFailsTheSendAfterTheWait) {
    far.setWaitTime(200);
    // near never reads, so 64 MiB cannot fit in the socket buffers. The send blocks until the 200
    // ms wait runs out and returns ETIMEDOUT.
    const std::string big(64 << 20, 'b');
    const auto started = steady_clock::now();
    EXPECT_EQ(far.send(big.data(), static_cast<int>(big.size())), ETIMEDOUT);
    EXPECT_LT(steady_clock::now() - started, seconds(5));
    EXPECT_EQ(far.getErrorText(), ("Send failed " + systemText(ETIMEDOUT)).c_str());
}

// Without a socket, send returns -1 and the receive path sets the same notConnectedError. Its text
// uses ENOTCONN, and close still returns 0.
TEST(SocketStreambufUnconnectedTest, OperationsReportTheMissingConnection) {
    SocketStreambuf buffer;
    buffer.setBufferSize(64);
    EXPECT_EQ(buffer.send("x", 1), -1);
    EXPECT_EQ(buffer.getLastError(), SocketStreambuf::notConnectedError);
    EXPECT_EQ(buffer.sgetc(), SocketStreambuf::traits_type::eof());
    EXPECT_EQ(buffer.getLastError(), SocketStreambuf::notConnectedError);
    EXPECT_EQ(buffer.getErrorText(), ("Receive failed " + systemText(ENOTCONN)).c_str());
    EXPECT_FALSE(buffer.accept().socket >= 0);
    EXPECT_EQ(buffer.close(), 0);
}

TEST(SocketStreambufUnconnectedTest, FailedConnectAndListenSayWhy) {
    SocketStreambuf holder;
    ASSERT_EQ(holder.listen(0), 0);
    const std::uint16_t taken = holder.getLocalPort();

    SocketStreambuf second;
    // holder still has the port, so the second bind fails. After holder closes, nothing listens on
    // it and connect is refused.
    EXPECT_EQ(second.listen(taken), EADDRINUSE);
    EXPECT_EQ(second.getErrorText(), ("Listen failed " + systemText(EADDRINUSE)).c_str());
    EXPECT_EQ(second.getSocket(), -1) << "the failed listener's descriptor is closed";

    holder.close();
    SocketStreambuf client;
    EXPECT_EQ(client.connect("127.0.0.1", taken, 1024), ECONNREFUSED);
    EXPECT_EQ(client.getErrorText(), ("Connect failed " + systemText(ECONNREFUSED)).c_str());
    EXPECT_EQ(client.getSocket(), -1) << "the failed attempt's descriptor is closed";
}

TEST(SocketStreambufUnconnectedTest, AcceptWaitsForItsTime) {
    SocketStreambuf listener;
    ASSERT_EQ(listener.listen(0), 0);
    listener.setWaitTime(200);
    const auto started = steady_clock::now();
    // With no client, accept gives up after the wait and returns -1 without setting an error.
    EXPECT_EQ(listener.accept().socket, -1);
    EXPECT_GE(steady_clock::now() - started, milliseconds(190));
    EXPECT_EQ(listener.getLastError(), 0);
}

TEST(GetHostAddressTest, ResolvesNamesAndDottedAddresses) {
    struct Case {
        const char* host;
        const char* address;
    };
    for (const Case& c :
         {Case{"127.0.0.1", "127.0.0.1"}, Case{"localhost", "127.0.0.1"}, Case{"10.1.2.3", "10.1.2.3"}}) {
        const sockaddr_in address = vok::net::getHostAddress(c.host, 8080);
        char text[INET_ADDRSTRLEN];
        EXPECT_STREQ(inet_ntop(AF_INET, &address.sin_addr, text, sizeof text), c.address);
        EXPECT_EQ(address.sin_family, AF_INET);
        // The port is stored in network order, so it is read back with ntohs.
        EXPECT_EQ(ntohs(address.sin_port), 8080);
    }
}

TEST(GetHostAddressTest, AHostThatDoesNotResolveRaisesResolverError) {
    for (const char* host : {"no-such-host.invalid", "1.2.3.4.5"}) {
        try {
            (void)vok::net::getHostAddress(host, 80);
            ADD_FAILURE() << host;
        } catch (const vok::net::ResolverError& error) {
            // rfind at position 0 checks that the message begins with the prefix followed by the
            // host.
            EXPECT_EQ(std::string(error.what()).rfind(std::string("Cannot resolve host: ") + host, 0), 0u)
                << error.what();
        }
    }
    // For an empty host, the test only requires that some vok::NETerror is thrown.
    EXPECT_THROW((void)vok::net::getHostAddress("", 80), vok::NETerror);
}

}  // namespace
