/*
 * Stands at both ends of the friend code: the source answers its questions from public fields, and
 * the services and the router probe record what it shows and sends. The source keeps no derived
 * data, so a change to its friends counts from the next query on. The loaded texts carry their own
 * number, which lets a test name an expected message by number and argument. Texts behind a
 * request's addresses are copied on arrival, so tests can compare them after the sender has
 * returned.
 */
#pragma once
// Shared pieces of the friend controller and window tests: a friend list source the test fills,
// text table 3 whose friend texts take a name ("t3:n %s"), and a router stand-in that keeps what
// each request's block held when it arrived.
#include "Client/Base/FriendRequests.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/Friend/FriendListSource.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <cwchar>
#include <map>
#include <string>
#include <vector>

class CFakeFriendSource : public IFriendListSource {
public:
    CFakeFriendSource()
    {
        const wchar_t* names[5] = {L"Harbour", L"Guild", L"Old frie", L"Traders", L"Spare"};
        // The list above holds five names, so kGroupCount must not be larger than that.
        for (int g = 0; g < kGroupCount; ++g)
            groupNames[g] = names[g];
    }
    bool IsAddBlocked() override { return blocked; }
    S_FRIEND_VIEW GetNoticeFriend() override { return notice; }
    void GetNoticeShortName(wchar_t* out, int capacity) override { Copy(out, capacity, shortName.c_str()); }
    int32_t GetNoticeValue() override { return noticeValue; }
    // The first friend with this id wins; without a match, out stays as it was.
    bool FindFriend(int32_t id, S_FRIEND_VIEW& out) override
    {
        for (const S_FRIEND_VIEW& f : friends)
            if (f.nId == id) {
                out = f;
                return true;
            }
        return false;
    }
    int GetTotal() override { return static_cast<int>(friends.size()); }
    // The group is used as an index without a check and must be below kGroupCount.
    void GetGroupName(int group, wchar_t* out) override { Copy(out, kGroupNameUnits, groupNames[group].c_str()); }
    int GetGroupCount(int group) override
    {
        int n = 0;
        for (const S_FRIEND_VIEW& f : friends)
            n += f.nGroup == group ? 1 : 0;
        return n;
    }
    bool GetGroupEntry(int group, int index, S_FRIEND_VIEW& out) override
    {
        // The index counts only friends of the wanted group, because the decrement is not reached
        // for others. With groups 0, 1, 1 and a request for group 1, index 1, the second friend
        // lowers the index to 0 and the third is returned. An index past the end gives false.
        for (const S_FRIEND_VIEW& f : friends)
            if (f.nGroup == group && index-- == 0) {
                out = f;
                return true;
            }
        return false;
    }
    bool GetMapName(int32_t map, wchar_t* out, int capacity) override
    {
        auto it = maps.find(map);
        if (it == maps.end())
            return false;
        Copy(out, capacity, it->second.c_str());
        return true;
    }
    bool GetOwnName(wchar_t* out, int capacity) override
    {
        // An empty ownName lets a test play a source that has no own name to give.
        if (ownName.empty())
            return false;
        Copy(out, capacity, ownName.c_str());
        return true;
    }
    bool GetSelectedTarget(S_FRIEND_TARGET& out) override
    {
        if (!hasTarget)
            return false;
        out = target;
        return true;
    }

    // Makes an entry from the few values a test cares about; the defaults give status 1, level 10
    // and location 0.
    static S_FRIEND_VIEW Friend(int32_t id, const wchar_t* name, int group, int online, int status = 1, int level = 10,
                                int32_t location = 0)
    {
        S_FRIEND_VIEW f;
        Copy(f.szName, S_FRIEND_VIEW::kNameUnits, name);
        f.nId = id;
        f.nGroup = group;
        f.nOnline = online;
        f.nStatus = status;
        f.nLevel = level;
        f.nLocation = location;
        return f;
    }
    // The capacity includes the closing zero, so "Harbour" copied with capacity 4 becomes "Har". A
    // null text gives an empty string, and a null target or a capacity below 1 writes nothing.
    static void Copy(wchar_t* out, int capacity, const wchar_t* text)
    {
        if (!out || capacity < 1)
            return;
        int i = 0;
        for (; text && text[i] != 0 && i < capacity - 1; ++i)
            out[i] = text[i];
        out[i] = 0;
    }

    bool blocked = false;
    S_FRIEND_VIEW notice;
    std::wstring shortName;
    int32_t noticeValue = 0;
    std::vector<S_FRIEND_VIEW> friends;
    std::wstring groupNames[kGroupCount];
    std::map<int32_t, std::wstring> maps;
    std::wstring ownName = L"Runa";
    bool hasTarget = false;
    S_FRIEND_TARGET target;
};

// Text n of table 3 reads "t3:n", the friend texts with their arguments after it.
inline bool LoadFriendTexts()
{
    // Only these texts take arguments; all others end after their number.
    const std::map<int, std::u16string> formats = {
        {339, u" %d %d"}, {536, u" %s %d"}, {757, u" %s"}, {758, u" %s"}, {793, u" %s"}, {794, u" %s"},
        {795, u" %s"},    {799, u" %s"},    {801, u" %s"}, {802, u" %s"}, {1449, u" %s"},
    };
    tools::TextTableSpec spec = tools::MakeTextTableSpec(3, {});
    spec.strings.clear();
    spec.entries.clear();
    for (int i = 0; i < 1500; ++i) {
        std::string base = "t3:" + std::to_string(i);
        // Widening character by character is enough, since the base text is plain ASCII.
        std::u16string text(base.begin(), base.end());
        auto it = formats.find(i);
        if (it != formats.end())
            text += it->second;
        spec.strings.push_back(text);
        tools::TextTableEntry entry;
        // Entry i points to string i, so a text's number in the table equals the number it shows.
        entry.stringNumber = static_cast<uint16_t>(i);
        spec.entries.push_back(entry);
    }
    return LoadTextTableImage(3, tools::WriteTextTable(spec));
}

// Services that keep the system messages.
template <class Base>
class CMessageServices : public Base {
public:
    int ShowSystemMessage(const wchar_t* text, int kind) override
    {
        // Joins text and kind into one string, so a single comparison covers both: text 912 shown
        // with kind 3 is kept as "t3:912 #3". A null text is kept as an empty one.
        messages.push_back(std::wstring(text ? text : L"") + L" #" + std::to_wstring(kind));
        return 0;
    }
    std::vector<std::wstring> messages;
};

// The request router's place: each request with the words its block held.
class CRouterProbe : public CTaskNode {
public:
    // Registered from construction to destruction, so a probe that is a fixture member already
    // receives what is sent during SetUp.
    CRouterProbe() : CTaskNode(kTaskRequestRouter) { g_RootTask.Register(this); }
    ~CRouterProbe() override { g_RootTask.Unregister(this); }
    struct S_REQUEST {
        int32_t id;
        int32_t reply;
        std::vector<TaskPayloadWord> words;
        std::vector<std::wstring> texts;   // the names a name or rename request points to
    };
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        S_REQUEST r{msg.nSubId, static_cast<int32_t>(msg.anParam[2]), {}};
        // A request without a block leaves words empty, while a block without parameters leaves a
        // single 0.
        if (const CRequestBlock* block = RequestBlockOf(msg)) {
            const int n = block->Count();
            // The count goes in first, which puts parameter k at words[k].
            r.words.push_back(n);
            for (int k = 1; k <= n && k <= CRequestBlock::kMaxParams; ++k)
                r.words.push_back(block->Word(k));
            if (msg.nSubId == kFriendRequestAddByName)
                r.texts.push_back(block->Address<wchar_t>(1));
            // Renames come in pairs of group and name address, so the names sit at the even
            // parameters: a count of 4 gives the texts of parameters 2 and 4.
            if (msg.nSubId == kFriendRequestRename)
                for (int k = 2; k <= n && k <= CRequestBlock::kMaxParams; k += 2)
                    r.texts.push_back(block->Address<wchar_t>(k));
        }
        requests.push_back(r);
        return 1;
    }
    std::vector<S_REQUEST> requests;
};
