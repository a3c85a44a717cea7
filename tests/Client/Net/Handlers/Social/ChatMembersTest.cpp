// Chat lines of party, raid and clan members (notices 130/7 to 130/9): the sender's name comes
// from the party and clan managers through the chat member directory, by the own party mode.
#include "Client/Net/Handlers/Social/ChatHandlers.h"
#include "Client/Net/Handlers/Social/ChatMemberDirectory.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"

#include <cwchar>
#include <map>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Feeds chat records to the handler table while a fake directory stands in for the party and clan
// managers, then checks the chat line the table keeps and the event that reaches the asking task.
// The fixture installs the fake before each test and puts the former directory back afterwards. A
// single table of cases varies the notice, the own party mode and the sender, so a line's name and
// event can be traced to the list that was searched.
constexpr int32_t kMember = 0x01000040;
constexpr int32_t kStranger = 0x01000041;

// Party, raid and clan members by actor id; the party mode asked for is recorded.
class CFakeMembers : public IChatMemberDirectory {
public:
    bool FindPartyMemberName(int32_t partyMode, int32_t actorId, S_CHAR_NAME& name) override
    {
        // The mode is noted before the search, so a lookup that finds nobody still counts as
        // asked. Mode 2 searches the raid list and every other value the party list, 0 included.
        askedModes.push_back(partyMode);
        return Find(partyMode == 2 ? raid : party, actorId, name);
    }
    bool FindRaidMemberName(int32_t actorId, S_CHAR_NAME& name) override { return Find(raid, actorId, name); }
    bool FindClanMemberName(int32_t actorId, wchar_t* name, int units) override
    {
        auto it = clan.find(actorId);
        if (it == clan.end())
            return false;
        // wcsncpy writes no terminator when the name fills the space, so the last unit is set by
        // hand. With units at 12, "Clanmember_Long" becomes the 11 characters "Clanmember_".
        std::wcsncpy(name, it->second.c_str(), static_cast<size_t>(units - 1));
        name[units - 1] = 0;
        return true;
    }

    std::map<int32_t, std::wstring> party, raid, clan;
    std::vector<int32_t> askedModes;

private:
    static bool Find(const std::map<int32_t, std::wstring>& members, int32_t id, S_CHAR_NAME& name)
    {
        auto it = members.find(id);
        if (it == members.end())
            return false;
        name.Set(it->second.c_str(), L"");
        return true;
    }
};

class ChatMembers : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        // The former directory is kept for TearDown, because the fake is a member of the fixture
        // and must not stay installed after the fixture is gone.
        m_pPrevious = SetChatMemberDirectory(&members);
        // The same actor id has a different name in each list, so the name in the chat line tells
        // which list answered.
        members.party[kMember] = L"Pia";
        members.raid[kMember] = L"Rolf";
        members.clan[kMember] = L"Clanmember_Long";
        // The sub id is 700 plus the event number, so event 6 arrives as 706 and the fallback
        // event 1 as 701.
        for (uint32_t e : {1u, 6u, 7u, 11u})
            g_EventBus.Subscribe(kEventGroupChatLine, e, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 700 + int32_t(e)), 1);
    }
    void TearDown() override
    {
        SetChatMemberDirectory(m_pPrevious);
        CHandlerTest::TearDown();
    }

    CFakeMembers members;

private:
    IChatMemberDirectory* m_pPrevious = nullptr;
};

struct S_MEMBER_CASE {
    const char* what;
    uint8_t id;
    int32_t partyMode;
    int32_t sender;
    int32_t kind;
    const wchar_t* name;
    int32_t event;
};

TEST_F(ChatMembers, MemberLinesNameTheirSenderByPartyMode)
{
    // A party or raid line whose sender has no name arrives as event 1 (701) instead of its own
    // event, though its kind stays 6 or 7. A clan line keeps event 11 (711) even without a name.
    const S_MEMBER_CASE cases[] = {
        {"party member", 7, 1, kMember, 6, L"Pia", 706},
        {"party line in a raid", 7, 2, kMember, 6, L"Rolf", 706},
        {"not a party member", 7, 1, kStranger, 6, L"", 701},
        {"party line without a party", 7, 0, kMember, 6, L"", 701},
        {"raid member", 8, 2, kMember, 7, L"Rolf", 707},
        {"raid line outside a raid", 8, 1, kMember, 7, L"", 701},
        {"not a raid member", 8, 2, kStranger, 7, L"", 701},
        {"clan member", 9, 0, kMember, 11, L"Clanmember_", 711},
        {"clan does not list the sender", 9, 0, kStranger, 11, L"", 711},
    };
    CLocalPlayer* own = MakeOwn();
    ASSERT_NE(nullptr, own);
    for (const S_MEMBER_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        own->m_nPartyMode = c.partyMode;
        // The messages and noted modes pile up over the cases, so both are emptied before each
        // record; the checks below count from zero.
        asker.received.clear();
        members.askedModes.clear();
        const Bytes record = tools::WriteChatFromActor(c.id, c.sender, "hello");
        int result = 0;
        switch (c.id) {
        case 7: result = Receive<S_NTF_130_7>(record); break;
        case 8: result = Receive<S_NTF_130_8>(record); break;
        default: result = Receive<S_NTF_130_9>(record); break;
        }
        EXPECT_EQ(1, result);
        const S_CHAT_LINE& line = table.GetChatLine();
        EXPECT_EQ(c.kind, line.kind);
        EXPECT_EQ(c.sender, line.senderId);
        EXPECT_EQ(std::wstring(c.name), line.senderName.text);
        EXPECT_EQ(std::wstring(L"hello"), line.text);
        // Exactly one message means that event 1 replaces the line's own event and does not come
        // in addition to it.
        ASSERT_EQ(1u, asker.received.size());
        EXPECT_EQ(c.event, asker.received[0].nSubId);
        if (c.id == 7 && c.partyMode != 0) {
            EXPECT_EQ(std::vector<int32_t>{c.partyMode}, members.askedModes);
        }
        // Without a party the handler must not ask for a party name at all. The fake would answer
        // "Pia" for mode 0, so the empty name depends on that.
        if (c.partyMode == 0) {
            EXPECT_TRUE(members.askedModes.empty());
        }
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
