// What the login server says, through its consumers: a stream of framed login-mode records goes
// through the game socket's login parser into the application's network event sink
// (CNetworkEventSink::OnLoginMessage), whose login lists take the request results, texts and
// servers (CLoginServerLists); the text they keep is then cut into pages as the message window
// cuts it (CMessagePagesWindow::CutPages) and into lines. Each case starts from the state the
// login flow leaves before it asks: the sample request list built and the receive buffer made.
#include "RobustnessFormats.h"

#include "Client/App/CaretLines.h"
#include "Client/App/NetworkEventSink.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/UI/Windows/PreGame/MessagePagesWindow.h"
#include "Client/UI/Windows/PreGame/PreGameSource.h"
#include "tools/DataWriters/Messages/LoginServerScript.h"
#include "tools/DataWriters/Messages/LoginServerWriters.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace robust {

namespace {

// The application's sink without the program around it: the secure endpoint's text is kept here.
class CLoginSink : public CNetworkEventSink {
public:
    std::string secureText;

protected:
    void OnSecureEndpointText(const std::string& text) override { secureText = text; }
};

class CLoginSocket : public CGameClientSocket {
public:
    void Ready() { SetModeForTest(1); }
};

Bytes FramedScript(const std::vector<Bytes>& records, std::vector<SField>& fields)
{
    Bytes out;
    for (const Bytes& record : records) {
        const uint32_t at = static_cast<uint32_t>(out.size());
        const Bytes framed = tools::FrameRecord(record);
        // The length field, the record's kind and the bytes its counts and texts start at.
        for (const SField& field : {SField{at, 2, true}, SField{at + 3, 2, true}, SField{at + 15, 1, false},
                                    SField{at + 16, 1, false}, SField{at + 19, 4, true}})
            if (fields.size() < 24 && field.offset + field.width <= at + framed.size())
                fields.push_back(field);
        out.insert(out.end(), framed.begin(), framed.end());
    }
    return out;
}

} // namespace

SFormat LoginRecordFormat()
{
    SFormat f;
    f.name = "login-records";
    const std::vector<std::vector<Bytes>> scripts = {
        tools::SampleLoginServerScript(7001, 7002),
        tools::SampleLoginRequestAnswer(tools::kSampleLoginKey, tools::kSampleLoginItemId, 7001, true),
        tools::SampleLoginRequestAnswer(tools::kSampleLoginKey, tools::kSampleLoginItemId, 7001, false),
        tools::SampleVersionAnswer(),
        tools::SampleServerListAnswer(7002),
    };
    for (const std::vector<Bytes>& script : scripts) {
        std::vector<SField> fields;
        Bytes bytes = FramedScript(script, fields);
        f.seeds.push_back({std::move(bytes), fields, 0});
    }
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CLoginSink sink;
        CLoginSocket socket;
        socket.SetEventSink(&sink);
        socket.Ready();
        const S_LOGIN_PAIR pair{tools::kSampleLoginItemId, 0};
        sink.GetLoginLists().BuildRequestList(tools::kSampleLoginKey, &pair, 1);
        sink.GetLoginLists().AllocReceiveBuffer();
        sink.SetLoginReplyPending();
        ForEachLength16Record(p, n, [&](const uint8_t* record, size_t length) {
            socket.OnData(record, static_cast<int>(length));
        });
        // The login text as the message window takes it: at most its size, cut into pages.
        const char* text = sink.GetLoginLists().GetReceiveText();
        std::vector<char> pagesText(text, text + strnlen(text, IPreGameSource::kLoginTextBytes));
        pagesText.push_back(0);
        std::vector<const char*> pages;
        CMessagePagesWindow::CutPages(pagesText.data(), pagesText.size(), pages);
        size_t pageBytes = 0;
        for (const char* page : pages)
            pageBytes += std::strlen(page);
        std::vector<std::string> lines;
        SplitCaretLines(text, lines);
        size_t serverNames = 0;
        for (const S_WORLD_ENTRY& entry : sink.GetLoginLists().GetServerList())
            serverNames += wcsnlen(static_cast<const wchar_t*>(entry.name), 64);
        const S_LOGIN_REQUEST_ITEM* complete = sink.GetLoginLists().FindCompleteItem();
        result.accepted = sink.GetLoginReplyLevel() > 1 || sink.HasAccountState() || !pages.empty() ||
                          !sink.GetLoginLists().GetServerList().empty() || complete != nullptr ||
                          pageBytes + serverNames > 0;
    };
    return f;
}

} // namespace robust
