/*
 * Lets tests run the relation code against real text and table loaders while its inputs and
 * outputs stay in plain fields. A test loads the texts first, sets the fake source's fields, and
 * lets the code under test read them through the source interface. What comes out is copied into
 * two lists, one of system messages and one of router requests, in order of arrival. The table
 * images are built in memory with the writer tools, and the loaders return false on a failed write
 * or load so that a test can stop early.
 */
#pragma once
// Shared pieces of the clan relation controller and window tests: a fake relation source, text
// tables whose text n reads "t<table>:<n>" (with " %s" for the names a text takes and list 730),
// and a probe at the request router that keeps each request with its block's words.
#include "../MenuTestSupport.h"

#include "Client/Base/ClanRelationRequests.h"
#include "Client/Data/DataTableRegistry.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationControllerSource.h"

#include <map>
#include <utility>
#include <string>
#include <vector>

// Services that keep each system message with its kind.
class CRelationMessages : public CTestServices {
public:
    // A null text is stored as an empty string, because building a std::wstring from a null
    // pointer is undefined.
    int ShowSystemMessage(const wchar_t* text, int kind) override
    {
        messages.emplace_back(kind, text != nullptr ? text : L"");
        return 1;
    }
    std::vector<std::pair<int, std::wstring>> messages;
};

// Answers come straight from the public fields, so a change made by a test shows on the next call.
// The defaults describe a clan without a relation whose checks all pass. Returned text pointers
// belong to the string fields and may become invalid when a test assigns to them.
class CFakeRelationSource : public IClanRelationControllerSource {
public:
    bool HasClan() const override { return inClan; }
    const wchar_t* GetOwnName() const override { return L"Runa"; }
    int32_t GetState() const override { return state; }
    int32_t GetPreviousState() const override { return previousState; }
    const wchar_t* GetPreviousClanName() const override { return previousClan.c_str(); }
    const wchar_t* GetPlayerName() const override { return player.c_str(); }
    const wchar_t* GetTargetClanName() const override { return target.c_str(); }
    const wchar_t* GetMemberName() const override { return member.c_str(); }
    const wchar_t* GetText() const override { return text.c_str(); }
    int32_t GetTextFlag() const override { return textFlag; }
    int32_t GetTextChanged() const override { return textChanged; }
    int32_t GetStateFlag() const override { return stateFlag; }
    // The one call through which the code under test can change the source; tests read stateFlag
    // back to see whether it happened.
    void ClearStateFlag() override { stateFlag = 0; }
    int32_t GetRelationValue() const override { return value; }
    int32_t IsListRequestPending() const override { return listPending; }
    int32_t GetEndCode() const override { return endCode; }
    // An index outside 0 to 3 gives 0 instead of reading past the array.
    int32_t GetCount(int n) const override { return n >= 0 && n < 4 ? counts[n] : 0; }
    int32_t GetEmblemKey() const override { return emblemKey; }
    int32_t GetNumber() const override { return number; }
    uint32_t GetUnsignedNumber() const override { return unsignedNumber; }
    int32_t GetStateKey() const override { return stateKey; }
    int32_t FindClanIdByName(const wchar_t* name) const override
    {
        // A null name is looked up as an empty one, and a name that is not in the map gives 0.
        auto it = clanIds.find(name ? name : L"");
        return it != clanIds.end() ? it->second : 0;
    }
    // The order of the checks decides which code wins. With the defaults, clan 7 gives 5411 and
    // clan 8 gives 1; with state 2, clan 8 gives 5405 but clan 7 still gives 5411. Without a clan
    // the answer is kNoClan for any id.
    int32_t CheckTarget(int32_t clanId) const override
    {
        if (!inClan)
            return kNoClan;
        if (clanId == ownClanId)
            return 5411;
        return state != 0 ? 5405 : 1;
    }
    int32_t CheckKind1A() const override { return kind1A; }
    int32_t CheckKind1B() const override { return kind1B; }
    int32_t CheckKind2() const override { return kind2; }
    int32_t CheckAny() const override { return any; }

    bool inClan = true;
    int32_t ownClanId = 7;
    int32_t state = 0;
    int32_t previousState = 0;
    std::wstring previousClan, player, target, member, text;
    int32_t textFlag = 0, textChanged = 0, stateFlag = 0, value = 0, listPending = 0, endCode = 0;
    int32_t counts[4] = {};
    int32_t emblemKey = 0, number = 0, stateKey = 0;
    uint32_t unsignedNumber = 0;
    std::map<std::wstring, int32_t> clanIds;
    int32_t kind1A = 1, kind1B = 1, kind2 = 1, any = 1;
};

// The request router's place: each request with its reply command and block words.
class CRelationRouterProbe : public CTaskNode {
public:
    // Takes the router's address in the task tree for its whole lifetime, and the destructor
    // unregisters it because the tree refers to it by pointer.
    CRelationRouterProbe() : CTaskNode(kTaskRequestRouter) { g_RootTask.Register(this); }
    ~CRelationRouterProbe() override { g_RootTask.Unregister(this); }
    struct S_REQUEST
    {
        int32_t id;
        int32_t reply;
        std::vector<TaskPayloadWord> words;
        std::wstring text;
    };
    // Keeps the request id from nSubId and the reply command from anParam[2]. Words and text are
    // copied here so that tests need not rely on the sender's block after the call.
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        S_REQUEST r{msg.nSubId, static_cast<int32_t>(msg.anParam[2]), {}, L""};
        if (const CRequestBlock* block = RequestBlockOf(msg)) {
            // Block words count from 1. The second limit keeps the read within the block's
            // capacity even if its count is larger.
            for (int k = 1; k <= block->Count() && k <= CRequestBlock::kMaxParams; ++k)
                r.words.push_back(block->Word(k));
            // For these two requests word 1 is the address of a string. In others it can be a
            // plain number, such as the 16 of a list request, and must not be followed as a
            // pointer.
            const bool named = msg.nSubId == kRelationRequestSetText || msg.nSubId == kRelationRequestByName;
            if (named && block->Address<wchar_t>(1) != nullptr)
                r.text = block->Address<wchar_t>(1);
        }
        requests.push_back(r);
        return 1;
    }
    std::vector<int32_t> Ids() const
    {
        std::vector<int32_t> ids;
        for (const S_REQUEST& r : requests)
            ids.push_back(r.id);
        return ids;
    }
    std::vector<S_REQUEST> requests;
};

// Table 3 as "t3:N" with " %s" for each name the relation texts take, list 730 as "s730:k";
// table 1 as "t1:N"; table 4 reached through the index for the result codes 5400 to 5431.
inline bool LoadRelationTexts()
{
    // Gives the number of names each text takes. Entry 721 becomes "t3:721 %s %s", which with Nils
    // and Oak shows as "t3:721 Nils Oak"; texts not listed here get no name.
    const std::map<int, int> names = {{721, 2}, {722, 2}, {723, 2}, {724, 1}, {725, 2}, {726, 2},
                                      {727, 1}, {728, 2}, {780, 1}};
    tools::TextTableSpec spec;
    for (int i = 0; i < 900; ++i) {
        std::string text = "t3:" + std::to_string(i);
        auto it = names.find(i);
        for (int k = 0; it != names.end() && k < it->second; ++k)
            text += " %s";
        if (i == 666)
            text += " %d";
        spec.strings.push_back(U16(text));
        // String and entry are added in step, so entry i points at string i. The redirect of entry
        // 730 below relies on this.
        spec.entries.push_back(tools::TextTableEntry{static_cast<uint16_t>(i), 0});
    }
    // Must run before the seven strings are added: the size is still 900, which is where s730:0
    // will land, and the list then runs to string 906.
    spec.entries[730].stringNumber = static_cast<uint16_t>(spec.strings.size());
    spec.entries[730].param = 7;
    for (int k = 0; k < 7; ++k)
        spec.strings.push_back(U16("s730:" + std::to_string(k)));
    // A spec filled by hand has no stamp, so the one the writer tools make for table 3 is copied
    // in.
    const tools::TextTableSpec stamped = tools::MakeTextTableSpec(3, {});
    for (int k = 0; k < 4; ++k)
        spec.stamp[k] = stamped.stamp[k];
    if (!LoadTextTableImage(3, tools::WriteTextTable(spec)) || !LoadTestTable(1, 10, {}) ||
        !LoadTestTable(4, 100, {}))
        return false;
    std::vector<tools::TextIndexRecord> index;
    // Maps code c to text c - 5400, so 5405 shows as t4:5 and 5425 as t4:25. The last code is
    // 5439, well within the 100 texts loaded for table 4.
    for (int c = 5400; c < 5440; ++c)
        index.push_back({c, c - 5400, 1});
    LoadTextIndexImage(tools::WriteTextIndex(index));
    return true;
}

// The relation choice whose row of table 0x5A1D3C79 has column 7 = 17.
constexpr int32_t kRelationTestChoice = 5;

// Emblem keys 3 (value 5) and 4 (value 26), their texts, the state names and the relation row.
inline bool LoadRelationTables()
{
    using tools::DataCell;
    using tools::DataRow;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::string error;
    // Writes one table image and queues it under its id for the master table. It returns false on
    // a failed write, which ends the && chain at the end of the function.
    auto add = [&](uint32_t id, const std::vector<DataRow>& rows) {
        tools::DataTableSpec spec;
        spec.rows = rows;
        std::vector<uint8_t> image;
        if (!tools::WriteDataTable(spec, image, error))
            return false;
        tables.emplace_back(id, image);
        return true;
    };
    std::vector<DataRow> emblems;
    emblems.push_back(DataRow{{3}, {DataCell::MakeInt(5)}});
    emblems.push_back(DataRow{{4}, {DataCell::MakeInt(26)}});
    std::vector<DataRow> texts;
    // Only key 3 has a text row, so key 4 is an emblem with a value but no texts.
    texts.push_back(DataRow{{3}, {DataCell::MakeText(u"Millwardens"), DataCell::MakeText(u"Guard")}});
    std::vector<DataRow> states;
    states.push_back(DataRow{{2}, {DataCell::MakeText(u"Trading")}});
    DataRow relation;
    relation.keys.push_back(kRelationTestChoice);
    // Eight cells are needed for column 7 to exist; the others stay 0, so reading the wrong column
    // does not give 17.
    relation.cells.assign(8, DataCell::MakeInt(0));
    relation.cells[7] = DataCell::MakeInt(17);
    std::vector<DataRow> relations;
    relations.push_back(relation);
    std::vector<uint8_t> master;
    // The chain runs from left to right, so the four tables are queued before WriteMasterTable
    // reads the list, and the master image is complete before it is loaded.
    return add(0xC9179539u, emblems) && add(0xD12EA0A9u, texts) && add(0x3099A864u, states) &&
           add(0x5A1D3C79u, relations) && tools::WriteMasterTable(tables, master, error) &&
           g_DataTableRegistry.LoadMasterImage(master) == 1;
}
