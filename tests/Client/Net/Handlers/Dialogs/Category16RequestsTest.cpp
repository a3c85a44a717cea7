// The request router's groups 19 and 20 on a connected socket: each sub-id's argument block
// becomes its category-16 or category-17 request's bytes, and the reply is filed under the serial.
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Net/Handlers/Dialogs/Category16Requests.h"
#include "tools/DataWriters/Messages/Category16MessageWriters.h"

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kGroup19 = 19 * 1024;
constexpr int32_t kGroup20 = 20 * 1024;
constexpr int32_t kReplySubId = 88;

class Category16Requests : public CRequestGroupTest {
protected:
    void Send(int32_t requestId, const CRequestBlock* block, int32_t reply = kReplySubId)
    {
        SendBlock(requestId, block, reply);
    }


};

struct S_REQUEST_CASE {
    const char* what;
    int32_t requestId;
    CRequestBlock block;
    std::function<Bytes(uint16_t serial)> expected;
};

TEST_F(Category16Requests, EachRequestIdSendsItsRequestAndFilesItsReply)
{
    static const std::string kLong(5000, 'u');   // longer than a caller's text may be taken
    const S_REQUEST_CASE cases[] = {
        {"16/5", kGroup19 + 2, CRequestBlock().AddAddress(L"hail \x6E2F"),
         [](uint16_t s) { return tools::WriteCategory16TextRequest(5, s, "hail \xE6\xB8\xAF"); }},
        {"16/1", kGroup19 + 4, CRequestBlock().AddWord(9).AddAddress(L"title").AddAddress("body"),
         [](uint16_t s) { return tools::WriteCategory16ValueTextsRequest(s, 9, "title", "body"); }},
        {"16/1 without texts", kGroup19 + 4, CRequestBlock().AddWords({2, 0, 0}),
         [](uint16_t s) { return tools::WriteCategory16ValueTextsRequest(s, 2, "", ""); }},
        {"16/1 with a long caller text", kGroup19 + 4, CRequestBlock().AddWords({1, 0}).AddAddress(kLong.c_str()),
         [](uint16_t s) { return tools::WriteCategory16ValueTextsRequest(s, 1, "", std::string(4095, 'u')); }},
        {"16/3", kGroup19 + 5, CRequestBlock().AddWord(0).AddAddress("plain"),
         [](uint16_t s) { return tools::WriteCategory16TextRequest(3, s, "plain"); }},
        {"16/2", kGroup19 + 6, CRequestBlock(), [](uint16_t s) { return tools::WriteCategory16EmptyRequest(2, s); }},
        {"16/4", kGroup19 + 7, CRequestBlock(), [](uint16_t s) { return tools::WriteCategory16EmptyRequest(4, s); }},
        {"17/1", kGroup20 + 2, CRequestBlock().AddAddress(L"line"),
         [](uint16_t s) { return tools::WriteCategory17TextRequest(s, "line"); }},
    };
    for (const S_REQUEST_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        socket.writes.clear();
        Send(c.requestId, &c.block);
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(c.expected(serial), socket.writes[0]);
        const S_PENDING_REQUEST* filed = pending.Find(serial);
        ASSERT_NE(nullptr, filed);
        EXPECT_EQ(kReplySubId, filed->msg.nSubId);
        EXPECT_EQ(kAsker.nClassCode, filed->msg.nClassCode);
        EXPECT_EQ(static_cast<uint32_t>(c.requestId), filed->nValue);
    }
}

// A caller's UTF-8 text that ends right before a no-access page: taking 4095 bytes of it as they
// are would fault, so it is copied only up to its terminator.
TEST_F(Category16Requests, ACallersTextIsTakenOnlyUpToItsEnd)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    auto* pages = static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(nullptr, pages);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));
    char* text = pages + page - 6;
    std::memcpy(text, "short", 6);
    for (int32_t subId : {4, 5}) {
        SCOPED_TRACE(subId);
        // 16/1 takes the caller's text as its second text (d[3]), 16/3 as its only one (d[2]).
        const CRequestBlock block = subId == 4 ? CRequestBlock().AddWords({0, 0}).AddAddress(text)
                                               : CRequestBlock().AddWord(0).AddAddress(text);
        socket.writes.clear();
        Send(kGroup19 + subId, &block);
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        const Bytes expected = subId == 4 ? tools::WriteCategory16ValueTextsRequest(serial, 0, "", "short")
                                          : tools::WriteCategory16TextRequest(3, serial, "short");
        EXPECT_EQ(expected, socket.writes[0]);
    }
    VirtualFree(pages, 0, MEM_RELEASE);
}

// A line whose UTF-8 form does not fit the 1025-byte buffer with its terminator goes out cut
// after its last whole character.
TEST_F(Category16Requests, ALongLineIsCutAfterItsLastWholeCharacter)
{
    const std::wstring line(400, L'\x6E2F');   // three bytes each as UTF-8
    const CRequestBlock block = CRequestBlock().AddAddress(line.c_str());
    Send(kGroup20 + 2, &block);
    ASSERT_EQ(1u, socket.writes.size());
    std::string expected;
    for (int i = 0; i < 341; ++i)
        expected += "\xE6\xB8\xAF";
    EXPECT_EQ(tools::WriteCategory17TextRequest(SerialOf(socket.writes[0]), expected), socket.writes[0]);
}

TEST_F(Category16Requests, MissingTextsSendNothingAndFileNothing)
{
    const CRequestBlock empty;
    Send(kGroup19 + 2, &empty);          // 16/5 without its text
    Send(kGroup19 + 2, nullptr);         // 16/5 without a block
    Send(kGroup20 + 2, &empty);          // 17/1 with a null text
    Send(kGroup20 + 3, &empty);          // group 20 acts on sub-id 2 only
    Send(kGroup19 + 3, &empty);          // no such sub-id
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(0u, pending.GetCount());
}

TEST_F(Category16Requests, WithoutAReplySubIdNothingIsFiled)
{
    Send(kGroup19 + 6, nullptr, 0);
    EXPECT_EQ(1u, socket.writes.size());
    EXPECT_EQ(0u, pending.GetCount());
}

TEST_F(Category16Requests, WithoutAConnectionNothingIsSent)
{
    socket.Pretend(0, 1);
    router.connected = false;
    const CRequestBlock block = CRequestBlock().AddAddress(L"x");
    Send(kGroup19 + 2, &block);
    Send(kGroup20 + 2, &block);
    EXPECT_TRUE(socket.writes.empty());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
