#pragma once
// Shared pieces of the ignore controller and window tests: an ignore list source the test fills,
// text table 3 whose ignore texts take a name ("t3:n %s"), and a router stand-in that keeps what
// each request's block held when it arrived.
#include "Client/Base/IgnoreRequests.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Windows/Ignore/IgnoreControllerSource.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <cwchar>
#include <set>
#include <string>
#include <vector>

class CFakeIgnoreSource : public IIgnoreControllerSource {
public:
    int GetCount() override { return static_cast<int>(entries.size()); }
    bool GetEntry(int position, S_IGNORE_VIEW& out) override
    {
        if (position < 0 || position >= GetCount())
            return false;
        out = entries[static_cast<size_t>(position)];
        return true;
    }
    bool FindEntry(int32_t id, S_IGNORE_VIEW& out) override
    {
        for (const S_IGNORE_VIEW& e : entries)
            if (id != 0 && e.nId == id) {
                out = e;
                return true;
            }
        return false;
    }
    S_IGNORE_VIEW GetNoticeEntry() override { return notice; }
    bool GetOwnName(wchar_t* out, int capacity) override
    {
        if (ownName.empty())
            return false;
        Copy(out, capacity, ownName.c_str());
        return true;
    }
    bool GetSelectedTarget(S_IGNORE_TARGET& out) override
    {
        if (!hasTarget)
            return false;
        out = target;
        return true;
    }

    static S_IGNORE_VIEW Entry(int32_t id, const wchar_t* name, int32_t kind = 0)
    {
        S_IGNORE_VIEW e;
        Copy(e.szName, S_IGNORE_VIEW::kNameUnits, name);
        e.nId = id;
        e.nKind = kind;
        return e;
    }
    static S_IGNORE_TARGET Target(int32_t id, const wchar_t* name, int32_t actorKind)
    {
        S_IGNORE_TARGET t;
        Copy(t.szName, S_IGNORE_TARGET::kNameUnits, name);
        t.nId = id;
        t.nActorKind = actorKind;
        return t;
    }
    // n entries with ids 0x01000100 + i and names "E<i>".
    void Fill(int n)
    {
        entries.clear();
        for (int i = 0; i < n; ++i)
            entries.push_back(Entry(0x01000100 + i, (L"E" + std::to_wstring(i)).c_str(), i % 2));
    }
    static void Copy(wchar_t* out, int capacity, const wchar_t* text)
    {
        int i = 0;
        for (; text && text[i] != 0 && i < capacity - 1; ++i)
            out[i] = text[i];
        out[i] = 0;
    }

    std::vector<S_IGNORE_VIEW> entries;
    S_IGNORE_VIEW notice;
    std::wstring ownName = L"Runa";
    bool hasTarget = false;
    S_IGNORE_TARGET target;
};

// Text n of table 3 reads "t3:n"; the ignore texts that name a character add " %s".
inline bool LoadIgnoreTexts()
{
    const std::set<int> named = {843, 844, 845, 846, 914, 915, 953};
    std::vector<std::u16string> texts;
    for (int i = 0; i < 1000; ++i) {
        const std::string base = "t3:" + std::to_string(i) + (named.count(i) ? " %s" : "");
        texts.push_back(std::u16string(base.begin(), base.end()));
    }
    return LoadTextTableImage(3, tools::WriteTextTable(tools::MakeTextTableSpec(3, texts)));
}

// The request router's place: each request with the words its block held.
class CIgnoreRouterProbe : public CTaskNode {
public:
    CIgnoreRouterProbe() : CTaskNode(kTaskRequestRouter) { g_RootTask.Register(this); }
    ~CIgnoreRouterProbe() override { g_RootTask.Unregister(this); }
    struct S_REQUEST {
        int32_t id;
        int32_t reply;
        std::vector<TaskPayloadWord> words;   // the count, then the arguments
        std::wstring name;                    // the name an add by name points to
    };
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        S_REQUEST r{msg.nSubId, static_cast<int32_t>(msg.anParam[2]), {}, L""};
        if (const CRequestBlock* block = RequestBlockOf(msg)) {
            r.words.push_back(block->Count());
            for (int k = 1; k <= block->Count() && k <= CRequestBlock::kMaxParams; ++k)
                r.words.push_back(block->Word(k));
            if (msg.nSubId == kIgnoreRequestAddByName && block->Address<wchar_t>(1) != nullptr)
                r.name = block->Address<wchar_t>(1);
        }
        requests.push_back(r);
        return 1;
    }
    std::vector<S_REQUEST> requests;
};
