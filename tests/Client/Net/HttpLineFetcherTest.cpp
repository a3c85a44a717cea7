// The line fetcher over WinINet against test-only web servers on 127.0.0.1: the form body goes
// out as a POST, the reply comes back line by line, a fetch stopped mid-transfer leaves nothing
// behind that the worker still uses, a certificate nobody trusts ends the fetch, every progress
// status but 7 ends the request, and no copy of the account or password outlives the body.
#include "Client/Net/HttpLineFetcher.h"
#include "Client/Net/SecretText.h"
#include "Client/Net/WebRequest.h"
#include "Client/Net/WebRequests.h"
#include "Support/HeapScan.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/LoopbackTlsServer.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Runs/SampleWebReply.h"

#include <gtest/gtest.h>
#include <wininet.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr UINT kMessage = 0x8201;

// The test servers listen through Windows Sockets, which this program starts once.
void StartWinsock()
{
    static const int s_nStarted = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0 ? 1 : 0;
    }();
    ASSERT_EQ(s_nStarted, 1);
}

// Takes the window's progress messages into the request until a final status arrives.
int RunUntilFinal(CWebRequest& request, HWND window, DWORD limitMs = 10000)
{
    const DWORD start = GetTickCount();
    while (request.GetState() == -1 && GetTickCount() - start < limitMs) {
        MSG msg;
        while (PeekMessageW(&msg, window, kMessage, kMessage, PM_REMOVE))
            request.OnProgress(static_cast<int>(msg.wParam), msg.lParam);
        Sleep(5);
    }
    return request.GetState();
}

TEST(HttpLineFetcher, PostsTheFormBodyAndReceivesTheReplyLineByLine)
{
    StartWinsock();
    const auto desc = tools::MakeSampleWebReply(2026, 12, 15);
    testing_support::LoopbackHttpServer server(tools::BuildWebReplyText(desc));
    testing_support::TestWindow window(64, 64);

    std::string url, body;
    ASSERT_EQ(BuildWebAuthRequest(url, body, server.Host(), "/auth", "user", "secret word", {1010000}, 0, 0), 1);
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u);
    const std::string sentBody = body;

    CWebRequest request;
    request.Begin(window.Handle(), kMessage, nullptr, nullptr);
    ASSERT_EQ(request.Fetch(url, body), 1);
    EXPECT_TRUE(body.empty());
    ASSERT_EQ(RunUntilFinal(request, window.Handle()), 0);
    EXPECT_EQ(request.Stop(1), 1);

    EXPECT_EQ(request.GetLines(), tools::BuildWebReplyLines(desc));
    const std::string head = server.RequestHead();
    EXPECT_EQ(head.rfind("POST /auth HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_EQ(head.find("secret"), std::string::npos);
    EXPECT_EQ(server.RequestBody(), sentBody);

    std::vector<S_WEB_NOTICE> dated, texts;
    int32_t code = 0;
    EXPECT_EQ(ParseWebAuthReply(request.GetLines(), dated, texts, 0, code), 0);
    EXPECT_EQ(dated.size(), 3u);
    EXPECT_EQ(texts.size(), 2u);
}

// Every status but a line becomes the request's state with its data; each ends the request
// through its callback except 7, which only records where the fetch stands.
TEST(WebRequest, EveryStatusButSevenEndsTheRequestThroughItsCallback)
{
    struct S_CALLS {
        int nCount = 0;
        int nStatus = -1;
    };
    const struct {
        int nStatus;
        int nCalls;
    } cases[] = {{0, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 0}, {8, 1}};
    const CWebRequest::Callback record = [](int status, CWebRequest&, void* context) {
        auto& calls = *static_cast<S_CALLS*>(context);
        ++calls.nCount;
        calls.nStatus = status;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nStatus);
        S_CALLS calls;
        CWebRequest request;
        request.Begin(nullptr, kMessage, record, &calls);
        request.OnProgress(c.nStatus, 0x5A5A);
        EXPECT_EQ(request.GetState(), c.nStatus);
        EXPECT_EQ(request.GetDetail(), 0x5A5A);
        EXPECT_EQ(calls.nCount, c.nCalls);
        // Whatever came before, a final status that follows ends the request.
        request.OnProgress(0, 0);
        EXPECT_EQ(calls.nCount, c.nCalls + 1);
        EXPECT_EQ(calls.nStatus, 0);
    }
}

TEST(HttpLineFetcher, AReplyPastItsBoundsEndsWithStatusFive)
{
    StartWinsock();
    std::string manyLines;
    for (int i = 0; i <= CHttpLineFetcher::kMaxLines; ++i)
        manyLines += "x\n";
    const struct {
        const char* pName;
        std::string reply;
        size_t nLines;
    } cases[] = {
        {"a line too long", "first\n" + std::string(CHttpLineFetcher::kMaxLineBytes + 1, 'y') + "\nlast\n", 1},
        {"too many lines", manyLines, static_cast<size_t>(CHttpLineFetcher::kMaxLines)},
        {"too many lines, the last without a line end", manyLines.substr(0, manyLines.size() - 1),
         static_cast<size_t>(CHttpLineFetcher::kMaxLines)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        testing_support::LoopbackHttpServer server(c.reply);
        testing_support::TestWindow window(64, 64);
        CWebRequest request;
        request.Begin(window.Handle(), kMessage, nullptr, nullptr);
        std::string body = "a=1";
        ASSERT_EQ(request.Fetch("http://" + server.Host() + "/", body), 1);
        EXPECT_EQ(RunUntilFinal(request, window.Handle()), 5);
        EXPECT_EQ(request.GetLines().size(), c.nLines);
        request.Stop(1);
    }
}

TEST(HttpLineFetcher, NoServerEndsWithAFailureStatus)
{
    StartWinsock();
    testing_support::TestWindow window(64, 64);
    int port = 0;
    {
        // A port that was just free.
        testing_support::LoopbackListener listener;
        port = listener.Port();
    }
    CWebRequest request;
    request.Begin(window.Handle(), kMessage, nullptr, nullptr);
    std::string body = "a=1";
    ASSERT_EQ(request.Fetch("http://127.0.0.1:" + std::to_string(port) + "/", body), 1);
    const int state = RunUntilFinal(request, window.Handle());
    EXPECT_TRUE(state == 3 || state == 4) << state;
    request.Stop(1);
}

TEST(HttpLineFetcher, AFetchStoppedMidTransferIsLeftToEndOnItsOwn)
{
    StartWinsock();
    testing_support::LoopbackHttpServer server("", true);
    testing_support::TestWindow window(64, 64);
    auto* fetcher = new CHttpLineFetcher;
    fetcher->SetTarget(window.Handle(), kMessage);
    std::string body = "a=1";
    ASSERT_EQ(fetcher->Start("http://" + server.Host() + "/", body), 1);
    while (server.Requests() == 0)
        Sleep(5);
    // The worker waits for the reply: a bounded stop leaves it running, and the fetcher can go.
    EXPECT_EQ(fetcher->IsDone(0), 0);
    EXPECT_EQ(fetcher->Stop(0), 0);
    delete fetcher;
    server.Stop();
    Sleep(300);
    // A cancelled worker posts nothing more.
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, window.Handle(), kMessage, kMessage, PM_REMOVE));
}

// A client that accepts the test server's certificate regardless: one POST over WinINet with
// the certificate checks turned off before sending. The reply text, or empty on any failure.
std::string FetchIgnoringCertificate(const std::string& host, int port, const std::string& object)
{
    std::string reply;
    HINTERNET session = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    HINTERNET connection = session ? InternetConnectA(session, host.c_str(), static_cast<INTERNET_PORT>(port),
                                                      nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1)
                                   : nullptr;
    HINTERNET request = connection ? HttpOpenRequestA(connection, "POST", object.c_str(), nullptr, nullptr, nullptr,
                                                      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                                          INTERNET_FLAG_SECURE,
                                                      1)
                                   : nullptr;
    DWORD flags = 0, size = sizeof flags;
    if (request && InternetQueryOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &flags, &size)) {
        flags |= SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
                 SECURITY_FLAG_IGNORE_CERT_DATE_INVALID | SECURITY_FLAG_IGNORE_REVOCATION;
        char body[] = "a=1";
        if (InternetSetOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &flags, sizeof flags) &&
            HttpSendRequestA(request, nullptr, 0, body, 3)) {
            char buffer[512];
            DWORD got = 0;
            while (InternetReadFile(request, buffer, sizeof buffer, &got) && got)
                reply.append(buffer, got);
        }
    }
    for (HINTERNET handle : {request, connection, session})
        if (handle)
            InternetCloseHandle(handle);
    return reply;
}

TEST(HttpLineFetcher, TheHttpsTestServerAnswersAClientThatAcceptsItsCertificate)
{
    StartWinsock();
    testing_support::LoopbackTlsServer server("0 1\n");
    ASSERT_EQ(server.IsReady(), 1);
    EXPECT_EQ(FetchIgnoringCertificate("127.0.0.1", server.Port(), "/auth"), "0 1\n");
    server.Stop();
    EXPECT_EQ(server.Handshakes(), 1);
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(server.RequestHead().rfind("POST /auth HTTP/1.1\r\n", 0), 0u) << server.RequestHead();
}

// The certificate is checked as the system checks it, and a certificate fault ends the fetch:
// a fetcher that turned a check off and sent again would reach the server with a request.
TEST(HttpLineFetcher, ACertificateFaultEndsTheFetchWithoutASecondTry)
{
    StartWinsock();
    const struct {
        const char* pName;
        testing_support::TlsCertificateDates dates;
        DWORD dwError;
    } cases[] = {
        {"unknown issuer", testing_support::TlsCertificateDates::Current, ERROR_INTERNET_INVALID_CA},
        // Observed under Wine: of an expired certificate from an unknown issuer, the dates are
        // reported.
        {"expired", testing_support::TlsCertificateDates::Expired, ERROR_INTERNET_SEC_CERT_DATE_INVALID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        testing_support::LoopbackTlsServer server("0 1\n", c.dates);
        ASSERT_EQ(server.IsReady(), 1);
        testing_support::TestWindow window(64, 64);

        CWebRequest request;
        request.Begin(window.Handle(), kMessage, nullptr, nullptr);
        std::string body = "a=1";
        ASSERT_EQ(request.Fetch("https://" + server.Host() + "/auth", body), 1);
        EXPECT_EQ(RunUntilFinal(request, window.Handle()), 4);
        EXPECT_EQ(request.GetDetail(), static_cast<LPARAM>(c.dwError));
        EXPECT_TRUE(request.GetLines().empty());
        EXPECT_EQ(request.Stop(1), 1);

        server.Stop();
        EXPECT_EQ(server.Connections(), 1);
        EXPECT_EQ(server.Requests(), 0);
    }
}

TEST(HttpLineFetcher, OnlyHttpAddressesOfTheBuiltFormAreTaken)
{
    const struct {
        const char* pUrl;
        int nResult;
        const char* pHost;
        int nPort;
        const char* pObject;
        int nSecure;
    } cases[] = {
        {"https://web.example/a?b", 1, "web.example", 443, "/a?b", 1},
        {"http://127.0.0.1:8080/x", 1, "127.0.0.1", 8080, "/x", 0},
        {"http://h", 1, "h", 80, "/", 0},
        {"ftp://h/", 0, "", 0, "", 0},
        {"http://h:99999/", 0, "", 0, "", 0},
        {"http://:80/", 0, "", 0, "", 0},
        {"https://[::1]:8443/auth", 1, "[::1]", 8443, "/auth", 1},
        {"https://[::1]/auth", 1, "[::1]", 443, "/auth", 1},
        {"http://[fe80::1:2]:81", 1, "[fe80::1:2]", 81, "/", 0},
        {"http://[::ffff:127.0.0.1]:8080/x", 1, "[::ffff:127.0.0.1]", 8080, "/x", 0},
        {"https://[::1/auth", 0, "", 0, "", 0},
        {"https://[::1]8443/", 0, "", 0, "", 0},
        {"https://[::1]:/", 0, "", 0, "", 0},
        {"https://[]:8443/", 0, "", 0, "", 0},
        {"https://[1]:8443/", 0, "", 0, "", 0},
        {"https://[::1 ]:8443/", 0, "", 0, "", 0},
        {"https://[web.example]/", 0, "", 0, "", 0},
        {"https://::1:8443/", 0, "", 0, "", 0},
        {"https://h]:8443/", 0, "", 0, "", 0},
        {"https://h:84:43/", 0, "", 0, "", 0},
    };
    for (const auto& c : cases) {
        std::string host, object;
        int port = 0, secure = -1;
        EXPECT_EQ(CHttpLineFetcher::SplitUrl(c.pUrl, host, port, object, secure), c.nResult) << c.pUrl;
        if (c.nResult) {
            EXPECT_EQ(host, c.pHost);
            EXPECT_EQ(port, c.nPort);
            EXPECT_EQ(object, c.pObject);
            EXPECT_EQ(secure, c.nSecure);
        }
    }
}

TEST(HttpLineFetcher, StartWipesTheBodyEvenWhenItFails)
{
    CHttpLineFetcher fetcher;
    std::string body = "a=secret";
    EXPECT_EQ(fetcher.Start("ftp://h/", body), 0);
    EXPECT_TRUE(body.empty());
}

// Every copy the builders make of the account and the password is zeroed before it is freed,
// so once the fetch has taken and wiped the body, no block of the heap, in use or freed, holds
// either.
TEST(HttpLineFetcher, NoCopyOfTheAccountOrPasswordIsLeftOnceTheFetchHasTakenTheBody)
{
    char account[41], password[41];
    testing_support::MakeHeapMarker(account, 1);
    testing_support::MakeHeapMarker(password, 2);
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(read ? "notice read" : "authentication");
        {
            const CSecretText accountText(account, 40), passwordText(password, 40);
            std::string url, body;
            const int built =
                read ? BuildReadRequest(url, body, "web.example", "/n", accountText.Get(), passwordText.Get(), {0x21}, 1)
                     : BuildWebAuthRequest(url, body, "web.example", "/auth", accountText.Get(), passwordText.Get(),
                                           {1010000}, 0, 1);
            ASSERT_EQ(built, 1);
            ASSERT_NE(body.find(password), std::string::npos);
            // The fetch takes the body and wipes it, whether or not it starts (this address is
            // not one it takes).
            CHttpLineFetcher fetcher;
            EXPECT_EQ(fetcher.Start("ftp://h/", body), 0);
        }
        EXPECT_EQ(testing_support::CountMarkerInHeaps(password), 0);
        EXPECT_EQ(testing_support::CountMarkerInHeaps(account), 0);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
