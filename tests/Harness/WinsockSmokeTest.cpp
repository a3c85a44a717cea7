// Winsock 2 under Wine: a TCP connection to a listener on 127.0.0.1 carries bytes both ways.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace CALYXO_TEST_FILE {

// A server thread takes five bytes, adds one to each and sends them back, and the main thread
// compares the reply. The socket is already listening before the thread and the client start, so
// connect cannot come too early.
TEST(WinsockSmoke, LoopbackConnectionCarriesBytesBothWays)
{
    WSADATA wsa;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(listener, INVALID_SOCKET);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then writes it into addr, which the
    // client connects to.
    addr.sin_port = 0;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    int len = sizeof(addr);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);

    std::thread server([listener] {
        SOCKET c = accept(listener, nullptr, nullptr);
        char buf[16] = {};
        int got = 0;
        // TCP may deliver the five bytes in pieces, so they are gathered; 0 (closed) or a negative
        // result ends the loop.
        while (got < 5) {
            int n = recv(c, buf + got, 5 - got, 0);
            if (n <= 0)
                break;
            got += n;
        }
        for (int i = 0; i < got; ++i)
            buf[i] = static_cast<char>(buf[i] + 1);
        send(c, buf, got, 0);
        closesocket(c);
    });

    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(client, INVALID_SOCKET);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(send(client, "HAL9\x01", 5, 0), 5);
    char reply[16] = {};
    int got = 0;
    while (got < 5) {
        int n = recv(client, reply + got, 5 - got, 0);
        if (n <= 0)
            break;
        got += n;
    }
    // The thread uses the listener and Winsock, so it must finish before either is closed.
    server.join();
    closesocket(client);
    closesocket(listener);
    WSACleanup();
    ASSERT_EQ(got, 5);
    EXPECT_EQ(std::memcmp(reply, "IBM:\x02", 5), 0);
}

}  // namespace CALYXO_TEST_FILE
