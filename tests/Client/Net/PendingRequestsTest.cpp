// The pending requests: a reply message that carries the addresses of texts its record owns
// reaches its receiver while those texts are still alive, whatever the requester's flag asked.
#include "../TaskTestSupport.h"

#include "Client/Net/PendingRequests.h"

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr S_TASK_ADDRESS kReceiver{kProbeClass, 1};
constexpr int32_t kReplySubId = 41;
constexpr uint16_t kSerial = 900;

// Reads the three text words of every reply as it arrives.
class CTextReader : public CTaskNode {
public:
    CTextReader() : CTaskNode(kReceiver) {}
    // The texts are copied during delivery because the words are bare addresses into storage owned
    // by the pending record, which is gone once the request completes. Keeping the message and
    // reading it later would follow dangling pointers.
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        texts.push_back({Read(msg.anParam[0]), Read(msg.anParam[2]), Read(msg.anParam[3])});
        results.push_back(msg.anParam[kPendingResultParam]);
        return 1;
    }
    static std::wstring Read(TaskPayloadWord word)
    {
        const auto* text = reinterpret_cast<const wchar_t*>(word);
        // A null word reads as "-", so a text that was never set differs from an empty one.
        return text ? std::wstring(text) : std::wstring(L"-");
    }

    std::vector<std::vector<std::wstring>> texts;
    std::vector<TaskPayloadWord> results;
};

// The record takes ownership of its texts, so each case needs its own heap copy; n + 1 brings the
// terminator along.
std::unique_ptr<wchar_t[]> Copy(const wchar_t* text)
{
    const size_t n = std::wcslen(text);
    std::unique_ptr<wchar_t[]> out(new wchar_t[n + 1]);
    std::wmemcpy(out.get(), text, n + 1);
    return out;
}

class PendingRequests : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        Attach(g_RootTask, reader);
    }
    void TearDown() override
    {
        // Requests still pending are dropped while the reader is attached and the task tree is
        // still standing.
        pending.Clear();
        reader.Detach();
        CTaskTreeTest::TearDown();
    }

    CTextReader reader;
    CPendingRequests pending;
};

TEST_F(PendingRequests, AReplyCarryingOwnedTextsIsDeliveredAtOnceEvenWhenThePostWasAskedFor)
{
    struct S_CASE {
        const char* what;
        std::function<void(const S_TASK_MESSAGE&)> add;
        std::vector<std::wstring> texts;   // words 0, 2 and 3 as read on arrival
    };
    // Both cases pass 0 as the flag, which asks for a post. The single text travels in word 0, the
    // label and name in words 2 and 3, and the unused words must stay null.
    const S_CASE cases[] = {
        {"one owned text",
         [this](const S_TASK_MESSAGE& msg) { pending.AddWithOwnedText(kSerial, 7, msg, 0, Copy(L"Gudrun")); },
         {L"Gudrun", L"-", L"-"}},
        {"an owned label and name",
         [this](const S_TASK_MESSAGE& msg) {
             pending.AddWithOwnedTexts(kSerial, 7, msg, 0, Copy(L"Harbour"), Copy(L"Ines"));
         },
         {L"-", L"Harbour", L"Ines"}},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        reader.texts.clear();
        reader.results.clear();
        PostedQueueClear();
        c.add(S_TASK_MESSAGE(kReceiver, TASK_KIND_DATA, kReplySubId));
        // Nothing runs the posted queue, so a reply seen by the reader after this call was
        // delivered inside it. The status 1 arrives in the result word.
        pending.Complete(kSerial, 1);
        ASSERT_EQ(1u, reader.texts.size()) << "delivered before the record let its texts go";
        EXPECT_EQ(c.texts, reader.texts[0]);
        EXPECT_EQ(std::vector<TaskPayloadWord>{1}, reader.results);
        EXPECT_EQ(0u, PostedQueueSize());
        EXPECT_EQ(0u, pending.GetCount());
    }
}

TEST_F(PendingRequests, AReplyWithoutOwnedTextsKeepsTheRequestersChoiceToPost)
{
    // The same flag 0 without owned texts: the message holds no addresses that could expire, so it
    // waits in the queue and the reader sees nothing yet.
    pending.AddWithMessage(kSerial, 7, S_TASK_MESSAGE(kReceiver, TASK_KIND_DATA, kReplySubId), 0);
    pending.Complete(kSerial, 5);
    EXPECT_TRUE(reader.results.empty());
    EXPECT_EQ(1u, PostedQueueSize());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
