#pragma once
// Fixture pieces of the skill controller tests: skill tables written by the data-table writer,
// a fake game source, recording neighbours and UI services, and a probe on the request router
// that copies each request's parameter block while it still lives.
#include "Client/Base/RequestBlock.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/UIController.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotNeighbours.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotSource.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "../MenuTestSupport.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace skilltest {

// A skill of the fixture: its main row's type, passive flag, target kind, icon, sort column and
// kind level bytes 1..7, and the levels the own character has learned.
struct S_TEST_SKILL {
    // Key of the main and text rows. The level rows use nId * 10 + level, so skill 12 owns keys
    // 120 to 125 and cannot collide with skill 13.
    int32_t nId;
    int32_t nType;
    int32_t bPassive;
    int32_t nTargetKind;
    // Levels to mark as used in the book. LoadSkills writes level rows for 0 to 5 whatever is
    // listed here.
    std::vector<int> learned;
    int32_t nOrder = 0;
    // May be shorter than seven: missing entries are written as 0, and entries past the seventh
    // are not written.
    std::vector<uint8_t> kindLevels = {};
};

// Gives a predictable icon: skill 2012 gets 12 + 500 = 512. Ids that differ by a multiple of 1000
// share an icon.
inline int32_t IconOf(int32_t id) { return id % 1000 + 500; }
// Same number as the level row's key, so a cursor seen in a test tells both skill and level: skill
// 12 at level 3 gives 123.
inline int32_t CursorOf(int32_t id, int level) { return id * 10 + level; }

// Writes the main, text and level tables of the skills into the registry and adds one record per
// skill to the book, with its level rows and learned levels.
inline bool LoadSkills(const std::vector<S_TEST_SKILL>& skills, CSkillBook& book)
{
    using tools::DataCell;
    auto I = DataCell::MakeInt;
    std::vector<tools::DataRow> main;
    std::vector<tools::DataRow> text;
    std::vector<tools::DataRow> levels;
    for (const S_TEST_SKILL& s : skills) {
        // Cell order is the column order of the main table. These ten cells are columns 0 to 9,
        // the loop below adds 10 to 16, and the sort order ends up in column 18 after one zero
        // cell.
        std::vector<DataCell> cells = {I(0), I(0), I(IconOf(s.nId)), I(s.nType), I(0), I(s.bPassive), I(s.nTargetKind),
                                       I(0), I(0), I(0)};
        for (int k = 1; k <= 7; ++k)
            cells.push_back(I(k <= static_cast<int>(s.kindLevels.size()) ? s.kindLevels[k - 1] : 0));
        cells.push_back(I(0));
        cells.push_back(I(s.nOrder));
        main.push_back({{s.nId}, cells});
        text.push_back({{s.nId}, {DataCell::MakeText(u"skill " + U16(std::to_string(s.nId)))}});
        for (int level = 0; level <= 5; ++level)
            levels.push_back({{s.nId * 10 + level}, {I(0), I(0), I(0), I(0), I(CursorOf(s.nId, level))}});
    }
    std::string error;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    // The temporary vector lives until the loop ends, so binding id and rows by reference is valid
    // here.
    for (auto& [id, rows] : std::vector<std::pair<uint32_t, std::vector<tools::DataRow>>>{
             {kSkillTableId, main}, {kSkillTextTableId, text}, {kSkillLevelTableId, levels}}) {
        tools::DataTableSpec spec;
        spec.rows = rows;
        std::vector<uint8_t> image;
        if (!tools::WriteDataTable(spec, image, error))
            return false;
        tables.emplace_back(id, image);
    }
    std::vector<uint8_t> master;
    // The registry has to hold the new tables before the lookups below, which read their rows back
    // from it.
    if (!tools::WriteMasterTable(tables, master, error) || g_DataTableRegistry.LoadMasterImage(master) != 1)
        return false;
    for (const S_TEST_SKILL& s : skills) {
        const CTableRowRef mainRow = g_DataTableRegistry.GetTableFD38E805()->FindRow(&s.nId);
        const CTableRowRef textRow = g_DataTableRegistry.GetTableE3347FA5()->FindRow(&s.nId);
        book.AddRecord(static_cast<uint32_t>(s.nId), mainRow, textRow, CTableRowRef());
        // AddRecord's outcome is checked by looking the skill up again; the level rows and used
        // marks are then written into the book's own record.
        CSkillRecord* record = book.FindSkill(static_cast<uint32_t>(s.nId));
        if (record == nullptr)
            return false;
        for (int level = 0; level <= 5; ++level) {
            const int32_t key = s.nId * 10 + level;
            // Row slots are shifted by one: level 0 goes to index 1 and level 5 to index 6. Index
            // 0 is not written here.
            record->m_aRows[1 + level] = g_DataTableRegistry.GetTable4CCE3371()->FindRow(&key);
        }
        for (int level : s.learned)
            record->GetLevelEntry(static_cast<uint8_t>(level)).nUsed = 1;
    }
    return true;
}

// Plays the game's side for the controller. Getters return the public fields below; selections,
// pending actions and notices are appended to vectors and change no other answer.
class CFakeSlotSource : public ISkillSlotControllerSource {
public:
    bool GetOwnActor(S_SKILL_SLOT_ACTOR& out) override
    {
        // The actor is copied out even when hasOwn is false, so the return value alone says
        // whether there is one.
        out = own;
        return hasOwn;
    }
    int32_t GetSetIndex() override { return setIndex; }
    // Positions run from 0 to 14; outside that range the id is 0, the same as for an unfilled
    // position.
    uint32_t GetSetSkillId(int32_t p) override { return p >= 0 && p < 15 ? skills[p] : 0; }
    uint8_t GetSetSkillLevel(int32_t p) override { return p >= 0 && p < 15 ? levels[p] : 0; }
    void GetOwnKinds(int32_t& f, int32_t& g) override
    {
        f = kindF;
        g = kindG;
    }
    int32_t GetPointBalance() override { return points; }
    int32_t GetCurrentTarget() override { return target; }
    bool IsHostile(int32_t id) override { return hostile.count(id) != 0; }
    // Recorded without touching target, so GetCurrentTarget keeps its answer until the test
    // changes it.
    void SelectTarget(int32_t id) override { selected.push_back(id); }
    void SetPendingTargetAction(int32_t kind, float /*range*/) override { pendingActions.push_back(kind); }
    int32_t GetPlayerState() override { return playerState; }
    void EndPlayerUseState() override { playerState = 0; }
    CSkillBook* GetSkillBook() override { return &book; }
    bool IsSkillBookReady() override { return ready; }
    uint32_t GetBookCounter() override { return counter; }
    bool ReadNotice(TaskPayloadWord parameter, S_SKILL_SLOT_NOTICE& out) override
    {
        if (parameter == 0)
            return false;
        // The parameter word is the address of a notice owned by the test, which must still be
        // alive when the controller handles the message.
        out = *reinterpret_cast<const S_SKILL_SLOT_NOTICE*>(parameter);
        return true;
    }
    void SendNotice(int32_t type, const int32_t* words) override
    {
        // Stored flat as type followed by four words, so the caller's array must hold at least
        // four.
        notices.push_back({type, words[0], words[1], words[2], words[3]});
    }

    // Fills one position of the set; p must be 0 to 14, as it indexes both arrays directly.
    void Slot(int p, uint32_t id, uint8_t level = 1)
    {
        skills[p] = id;
        levels[p] = level;
    }

    S_SKILL_SLOT_ACTOR own = [] {
        S_SKILL_SLOT_ACTOR a;
        a.nId = 100;
        return a;
    }();
    bool hasOwn = true;
    int32_t setIndex = 0;
    uint32_t skills[15] = {};
    uint8_t levels[15] = {};
    int32_t kindF = 0;
    int32_t kindG = 0;
    int32_t points = 0;
    int32_t target = 0;
    std::set<int32_t> hostile;
    std::vector<int32_t> selected;
    std::vector<int32_t> pendingActions;
    int32_t playerState = 0;
    CSkillBook book;
    bool ready = false;
    uint32_t counter = 0;
    std::vector<std::vector<int32_t>> notices;
};

// Writes every notification as a short string into one list, so a test can compare the order of
// calls across different methods.
class CRecordingNeighbours : public ISkillSlotNeighbours {
public:
    void MarkSlotInUse(int32_t b) override { calls.push_back("use " + std::to_string(b)); }
    void ClearSlotInUse(int32_t b) override { calls.push_back("free " + std::to_string(b)); }
    void SetPendingSlot(int32_t b) override { calls.push_back("pending " + std::to_string(b)); }
    void ClearPendingSlot(bool recount) override { calls.push_back(recount ? "release recount" : "release"); }
    void RefreshSlot(int32_t b) override { calls.push_back("refresh " + std::to_string(b)); }
    void RecountQuickItems() override { calls.push_back("recount"); }
    void ShowResultError(int32_t code) override { calls.push_back("error " + std::to_string(code)); }
    bool GetBagItem(int32_t b, int32_t& kind) override
    {
        // The kind is 0 for present and absent items alike; presence comes from the bag set, and
        // the query leaves no entry in calls.
        kind = 0;
        return bag.count(b) != 0;
    }
    void MarkAllSlotsBusy(bool busy) override { calls.push_back(busy ? "all busy" : "all free"); }
    void RefreshMoney() override { calls.push_back("money"); }
    void PrepareSkillCooldown(int32_t id) override { calls.push_back("cooldown " + std::to_string(id)); }
    void MarkSkillUsable(int32_t id) override { calls.push_back("usable " + std::to_string(id)); }

    std::set<int32_t> bag;
    std::vector<std::string> calls;
};

class CRecordingServices : public IUIServices {
public:
    int ShowSystemMessage(const wchar_t* text, int kind) override
    {
        // A null text is stored as an empty string, since a std::wstring must not be built from a
        // null pointer.
        messages.push_back({text != nullptr ? text : L"", kind});
        return 1;
    }
    void PlaySound(int id) override { sounds.push_back(id); }
    // A control's binding entry reaches the controller the hub holds for its id, as in the game.
    void NotifyBinding(const int32_t* entry12) override
    {
        if (entry12 != nullptr)
            g_UIControllerManager.NotifyBinding(CUIElement::S_BINDING_ENTRY::FromWords(entry12));
    }
    std::vector<std::pair<std::wstring, int>> messages;
    std::vector<int> sounds;
};

// A cell of a paged list that counts its refreshes and keeps the entry it was last given.
class CCountingCell : public CUISlot {
public:
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        if (msg.nKind == TASK_KIND_DATA && msg.nSubId == CUIPagedList::kRefreshEvent) {
            ++refreshes;
            // The entry travels in the first parameter word. The message still goes on to the base
            // class, so the slot behaves as usual while being counted.
            entry = static_cast<int32_t>(msg.anParam[0]);
        }
        return CUISlot::HandleMessage(msg);
    }
    int refreshes = 0;
    int32_t entry = 0;
};

// A paged list of one row of `n` counting cells.
template <int n>
struct S_COUNTED_LIST {
    // The list receives pointers to cells inside this same object, so the object must not be
    // copied or moved afterwards.
    S_COUNTED_LIST()
    {
        std::vector<CUISlot*> page;
        for (CCountingCell& cell : cells)
            page.push_back(&cell);
        list.Configure(page, 1, n, true, nullptr);
    }
    int Refreshes() const
    {
        int total = 0;
        for (const CCountingCell& cell : cells)
            total += cell.refreshes;
        return total;
    }
    // Declared before the list so that the list is destroyed first, while the cells it points to
    // still exist.
    CCountingCell cells[n];
    CUIPagedList list;
};

// A request as the router saw it while the sender's block lived.
struct S_SEEN_REQUEST {
    S_TASK_MESSAGE msg;
    // Element 0 is the count, so block[k] is parameter k. It stays empty for a message without a
    // block, unlike a block of no parameters, which gives a single 0.
    std::vector<int32_t> block; // count first
};

inline std::vector<S_SEEN_REQUEST>& SeenRequests()
{
    // Being static in an inline function, this is one vector for all the sources that include the
    // header, and it carries over from test to test.
    static std::vector<S_SEEN_REQUEST> s_Seen;
    return s_Seen;
}

inline void CopyRequest(const S_TASK_MESSAGE& msg)
{
    S_SEEN_REQUEST seen{msg, {}};
    if (const CRequestBlock* block = RequestBlockOf(msg)) {
        seen.block.push_back(block->Count());
        // Parameters are numbered from 1. The second bound keeps the reads inside the block even
        // if its count exceeds the maximum.
        for (int k = 1; k <= block->Count() && k <= CRequestBlock::kMaxParams; ++k)
            seen.block.push_back(block->Word(k));
    }
    SeenRequests().push_back(seen);
}

} // namespace skilltest
