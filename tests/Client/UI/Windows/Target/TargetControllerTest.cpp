// The target controller 0x50015 on fake target records: the name's place for characters and
// other actors, the clamped gauges, "spot" and inspection with their texts and request bytes, the
// joined inspection texts cut to seven characters each, and a pick whose actor has gone.
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/Windows/Target/TargetController.h"
#include "../ControllerTestSupport.h"
#include "../MenuTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The controller reads target and inspection data through this object, and the tests steer it by
// writing its public fields. The index passed as which must be 0 or 1, because it goes straight
// into two-element arrays.
class CFakeTargetSource : public ITargetSource {
public:
    bool GetTargetActor(int which, S_TARGET_ACTOR& out) override
    {
        if (!has[which])
            return false;
        out = actors[which];
        return true;
    }
    int32_t GetMainRecordId() override { return recordId; }
    int32_t GetMainRecordType() override { return recordType; }
    void OnTargetChosen(int32_t id) override { chosen.push_back(id); }
    // Both player lookups end in GetPlayerCharacter, so inspectedId alone decides whether somebody
    // is being inspected.
    bool FindInspectedPlayer(S_INSPECTED_PLAYER& out) override { return GetPlayerCharacter(inspectedId, out); }
    bool GetPlayerCharacter(int32_t id, S_INSPECTED_PLAYER& out) override
    {
        // Id 0 is refused on its own because inspectedId starts at 0; with the comparison alone an
        // untouched fake would report a player with id 0.
        if (id == 0 || id != inspectedId)
            return false;
        out = S_INSPECTED_PLAYER();
        out.nId = id;
        out.pszName = L"Inspected";
        out.pszProfile = L"";
        return true;
    }
    bool GetInspectedItem(int32_t slot, S_INSPECTED_ITEM& out) override
    {
        // A count of 0 marks an empty slot, and out is left untouched when the answer is false.
        if (slot < 0 || slot >= 11 || equipment[slot].nCount == 0)
            return false;
        out = equipment[slot];
        return true;
    }
    void GetInspectedSlotFlags(int32_t& flag0, int32_t& flag1) override
    {
        flag0 = slotFlags[0];
        flag1 = slotFlags[1];
    }

    bool has[2] = {false, false};
    S_TARGET_ACTOR actors[2];
    int32_t recordId = 0;
    int32_t recordType = 0;
    std::vector<int32_t> chosen;
    int32_t inspectedId = 0;
    S_INSPECTED_ITEM equipment[11];
    int32_t slotFlags[2] = {};
};

struct S_SENT {
    S_TASK_MESSAGE msg;
    TaskPayloadWord words[2];
};
// The list outlives a single test, so SetUp has to empty it before each one.
std::vector<S_SENT> s_Sent;
void RecordRequest(const S_TASK_MESSAGE& msg)
{
    // Both words stay 0 for a message without a block. Otherwise they hold the block's count and
    // its word 1, so a block carrying the single value 43 is recorded as {1, 43}.
    S_SENT sent{msg, {0, 0}};
    if (const CRequestBlock* block = RequestBlockOf(msg)) {
        sent.words[0] = block->Count();
        sent.words[1] = block->Word(1);
    }
    s_Sent.push_back(sent);
}

// Sets just the id, kind, name and name colour; gauges, class and type byte keep the defaults of
// S_TARGET_ACTOR until a test writes them.
S_TARGET_ACTOR Actor(int32_t id, int32_t kind)
{
    S_TARGET_ACTOR a;
    a.nId = id;
    a.nKind = kind;
    a.pszName = L"Someone";
    a.nNameColour = 2;
    return a;
}

// Services, target source and request probe are in place before the controller is activated. The
// source is a member of the fixture, so the global pointer to it must be put back before the
// fixture is destroyed.
class TargetControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Entry 107 needs a real format string; the other texts used here read back as their table
        // and number, such as t3:258.
        ASSERT_TRUE(LoadFormattedTable(3, 700, {{107, " %s"}}));
        SetUIServices(&services);
        previous = SetTargetSource(&source);
        s_Sent.clear();
        router.onMessage = &RecordRequest;
        controller.Activate();
    }
    void TearDown() override
    {
        // The mode lives in one shared CUIMode object, so a mode set by a test would otherwise
        // still be set in the next one.
        controls.Clear();
        CUIMode::Get().Clear(UI_MODE_TARGET_1);
        SetTargetSource(previous);
        SetUIServices(nullptr);
        UnloadTextTable3();
    }
    void Command(int32_t command)
    {
        // The message goes straight into OnCommand instead of through the task tree, so the
        // outcome can be checked on the next line.
        controller.OnCommand(S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, command));
    }
    static int32_t B(int32_t n) { return MakeBindingId(CTargetController::kId, n); }

    CMessageServices services;
    CFakeTargetSource source;
    ITargetSource* previous = nullptr;
    CTargetController controller;
    CBoundControls controls;
    CTaskProbe router{kTaskRequestRouter};
};

TEST_F(TargetControllerTest, TheNameStandsAt85ForCharactersAndAt65ForOtherActors)
{
    struct S_CASE {
        int32_t kind;
        float x;
    } cases[] = {{1, 85}, {3, 85}, {4, 65}, {12, 65}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case starts with new labels, because the expected empty name for kinds 1 and 3
        // relies on a label that has not been written yet.
        controls.Clear();
        auto* name = controls.Bind(B(2), new CUILabel());
        auto* place = controls.Bind(B(3), new CUILabel());
        source.has[0] = true;
        source.actors[0] = Actor(40, c.kind);
        controller.UpdateState();
        EXPECT_EQ(c.x, place->GetPosition().GetPixelX());
        EXPECT_EQ(6.0f, place->GetPosition().GetPixelY());
        // Characters take their name from binding 2 only when chosen; others every frame.
        EXPECT_EQ(c.kind > 3 ? std::wstring(L"Someone") : std::wstring(), name->GetText());
    }
}

TEST_F(TargetControllerTest, GaugeAIsClampedToItsMaximumAndZero)
{
    // Kind 1 is clamped at both ends: 150 of 100 shows 100, and -20 shows 0. Kind 4 passes 30 of
    // 80 through, while for kind 5 the same two values are ignored and 1000 of 1000 is shown.
    struct S_CASE {
        int32_t kind;
        int32_t value;
        int32_t maximum;
        double shown;
        double shownMax;
    } cases[] = {{1, 150, 100, 100, 100}, {1, -20, 100, 0, 100}, {4, 30, 80, 30, 80}, {5, 30, 80, 1000, 1000}};
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.value);
        controls.Clear();
        auto* number = controls.Bind(B(7), new CUINumberLabel());
        source.has[0] = true;
        source.actors[0] = Actor(41, c.kind);
        source.actors[0].nGaugeA = c.value;
        source.actors[0].nGaugeAMax = c.maximum;
        controller.UpdateState();
        EXPECT_NEAR(c.shown, number->GetNumber(), 1e-9);
        EXPECT_NEAR(c.shownMax, number->GetSecondNumber(), 1e-9);
    }
    // The second target's frame shows 0 of 1000 for an actor without a life gauge.
    auto* gauge = controls.Bind(B(0x12), new CUIGauge());
    // The first target still holds the kind 5 actor of the last case, so one update now serves
    // both targets. Without a gauge of its own the first showed a full 1000, whereas the second
    // shows an empty one.
    source.has[1] = true;
    source.actors[1] = Actor(42, 8);
    controller.UpdateState();
    EXPECT_EQ(0.0f, gauge->GetValue());
    EXPECT_EQ(1000.0f, gauge->GetMaximum());
}

TEST_F(TargetControllerTest, SpotWithoutATargetShowsText258AndWithACharacterSendsRequest0x3C19)
{
    // With recordId still 0 and no actor in the source, the command ends in a message and no
    // request is sent.
    Command(CTargetController::CMD_TARGET_SPOT);
    ASSERT_EQ(1u, services.messages.size());
    EXPECT_EQ(std::wstring(L"t3:258"), services.messages[0].second);
    EXPECT_TRUE(s_Sent.empty());

    // A target that is not a character: nothing.
    source.recordId = 43;
    // Record type and actor kind change together between the two steps: type 2 with kind 4 sends
    // nothing, type 1 with kind 2 sends the request.
    source.recordType = 2;
    source.has[0] = true;
    source.actors[0] = Actor(43, 4);
    Command(CTargetController::CMD_TARGET_SPOT);
    EXPECT_TRUE(s_Sent.empty());

    source.recordType = 1;
    source.actors[0] = Actor(43, 2);
    Command(CTargetController::CMD_TARGET_SPOT);
    ASSERT_EQ(1u, s_Sent.size());
    const S_TASK_MESSAGE& m = s_Sent[0].msg;
    EXPECT_EQ(0x3C19, m.nSubId);
    EXPECT_EQ(TASK_KIND_DATA, m.nKind);
    // The first two parameters name the sending controller by its task class and its id.
    EXPECT_EQ(kTaskClassWindowController, m.anParam[0]);
    EXPECT_EQ(0x50015, m.anParam[1]);
    EXPECT_EQ(0x6000A, m.anParam[2]);
    EXPECT_EQ(1, m.anParam[3]);
    EXPECT_EQ(1, s_Sent[0].words[0]);
    EXPECT_EQ(43, s_Sent[0].words[1]);
}

TEST_F(TargetControllerTest, InspectingANonPlayerShowsText259AndAPlayerSendsRequest0xC1E)
{
    // Kind 3 counts as a character for the name's place but is still refused here. The record id
    // and type stay at 0 throughout, so inspection depends on the actor in target slot 0 and not
    // on them.
    source.has[0] = true;
    source.actors[0] = Actor(44, 3);
    Command(CTargetController::CMD_INSPECT_TARGET);
    ASSERT_EQ(1u, services.messages.size());
    EXPECT_EQ(std::wstring(L"t3:259"), services.messages[0].second);
    EXPECT_TRUE(s_Sent.empty());

    source.actors[0] = Actor(45, 2);
    Command(CTargetController::CMD_INSPECT_TARGET);
    ASSERT_EQ(1u, s_Sent.size());
    const S_TASK_MESSAGE& m = s_Sent[0].msg;
    EXPECT_EQ(0xC1E, m.nSubId);
    EXPECT_EQ(0x50015, m.anParam[1]);
    EXPECT_EQ(0, m.anParam[2]);
    EXPECT_EQ(1, s_Sent[0].words[0]);
    EXPECT_EQ(45, s_Sent[0].words[1]);
    // Sending the request does not yet make anyone inspected; the fake's inspectedId is still 0.
    EXPECT_FALSE(controller.HasInspectedPlayer());
}

TEST_F(TargetControllerTest, JoinedInspectionTextsKeepSevenCharactersOfEachAndEndInATerminator)
{
    // The second case cuts both parts to seven characters, "Fisherm" and " of the", which makes 14
    // and fills a capacity of 15 with the terminator. A capacity of 5 leaves room for "Fish" and
    // the terminator, and a null text counts as empty.
    struct S_CASE {
        const wchar_t* first;
        const wchar_t* second;
        size_t capacity;
        std::wstring joined;
    } cases[] = {
        {L"Harbour", L" hand", 15, L"Harbour hand"},
        {L"Fishermanship", L" of the long coast", 15, L"Fisherm of the"},
        {L"Fishermanship", L"Second", 5, L"Fish"},
        {nullptr, L"abc", 15, L"abc"},
    };
    for (const S_CASE& c : cases) {
        wchar_t out[16];
        // The buffer is one longer than the largest capacity, so out[c.capacity] exists in each
        // case and loses its mark if the join writes past its limit.
        std::fill(std::begin(out), std::end(out), L'#');
        CTargetController::JoinInspectionTexts(out, c.capacity, c.first, c.second);
        EXPECT_EQ(c.joined, std::wstring(out));
        EXPECT_EQ(L'#', out[c.capacity]);
    }
}

TEST_F(TargetControllerTest, APickWhoseTargetHasGoneEndsQuietly)
{
    CUIMode::Get().Set(UI_MODE_TARGET_1, false);
    CUIElement::S_BINDING_ENTRY entry{};
    entry.nBindingId = B(5);
    source.has[0] = true;
    source.actors[0] = Actor(46, 1);
    controller.OnBoundControl(entry);
    ASSERT_EQ(1u, source.chosen.size());
    EXPECT_EQ(46, source.chosen[0]);
    // The same pick is repeated with the actor gone: the source must not be told a second time, so
    // the list stays at one entry.
    source.has[0] = false;
    controller.OnBoundControl(entry);
    EXPECT_EQ(1u, source.chosen.size());
}

TEST_F(TargetControllerTest, KindIconsFollowClassTypeByteAndKind)
{
    struct S_CASE {
        int32_t kind;
        int32_t value;
        int32_t icon;
    } cases[] = {{1, 3, 242}, {2, 9, 246}, {3, 8, 1562}, {3, 0, 0}, {4, 0, 1552}, {12, 0, 1551}, {9, 0, 1554}};
    for (const S_CASE& c : cases) {
        S_TARGET_ACTOR a = Actor(47, c.kind);
        // The value goes into both fields, so a case need not say which one its kind is looked up
        // by. Kind 3 with 8 gives icon 1562, and with 0 it gives 0, meaning no icon.
        a.nClass = c.value;
        a.nTypeByte = c.value;
        EXPECT_EQ(c.icon, CTargetController::GetKindIcon(a)) << c.kind << "/" << c.value;
    }
    // Colour 2 is an opaque orange, and 9 comes out as opaque white.
    EXPECT_EQ(0xFFFF7300u, CTargetController::GetNameColour(2));
    EXPECT_EQ(0xFFFFFFFFu, CTargetController::GetNameColour(9));
}

// The inspection's equipment bindings 0x130021-0x13002B show slots 0, 1, 2, 4, 6, 7, 8, 3, 5, 9
// and 10 with the item's icon and count; empty slots and a missing inspected player clear the
// icon.
TEST_F(TargetControllerTest, InspectedEquipmentSlotsShowTheirItemsInBindingOrder)
{
    // The index is the binding's offset from 0x130021 and the value is the equipment slot shown
    // there: 0x130024 shows slot 4, and slot 3 appears at 0x130028.
    static constexpr int32_t kOrder[11] = {0, 1, 2, 4, 6, 7, 8, 3, 5, 9, 10};
    CUIIconButton* buttons[11] = {};
    for (int i = 0; i < 11; ++i) {
        auto* slot = new CUIIconSlot();
        ASSERT_TRUE(slot->Create());
        controls.Bind(B(0x21 + i), slot);
        buttons[i] = static_cast<CUIIconButton*>(slot->GetButton());
    }
    // Every slot but 6 holds an item whose icon tells the slot: icon 10 + slot, count 1 + slot.
    for (int e = 0; e < 11; ++e) {
        // Distinct numbers make a swapped slot visible: slot 4 holds icon 14 with count 5, and
        // that is what the fourth button must show.
        if (e != 6)
            source.equipment[e] = S_INSPECTED_ITEM{10 + e, 1 + e, {5, 5}};
    }
    source.inspectedId = 45;
    Command(CTargetController::CMD_INSPECTION_ARRIVED);
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        const int e = kOrder[i];
        EXPECT_EQ(e == 6 ? 0 : 10 + e, buttons[i]->GetItemIconId());
        if (e != 6) {
            EXPECT_EQ(1 + e, buttons[i]->GetCount());
        }
    }
    // No inspected player: every slot is cleared.
    source.inspectedId = 0;
    // The equipment array is still filled, so the icons disappear because the player is missing
    // and not because the slots are empty.
    Command(CTargetController::CMD_INSPECTION_ARRIVED);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(0, buttons[i]->GetItemIconId());
}

// The first two inspected equipment slots (bindings 0x130021 and 0x130022) take the clear tint
// over their icon while the inspected slot's state flag is set and the red mark tint while it is
// clear.
TEST_F(TargetControllerTest, TheFirstTwoInspectedSlotsAreTintedRedWhileTheirStateFlagIsClear)
{
    CUIIconButton* buttons[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto* slot = new CUIIconSlot();
        ASSERT_TRUE(slot->Create());
        controls.Bind(B(0x21 + i), slot);
        buttons[i] = static_cast<CUIIconButton*>(slot->GetButton());
    }
    source.equipment[0] = S_INSPECTED_ITEM{20, 1, {0, 0}};
    source.equipment[1] = S_INSPECTED_ITEM{21, 1, {0, 0}};
    source.inspectedId = 45;
    const struct {
        int32_t slot;
        int32_t flag;
        uint32_t tint;
    } cases[] = {
        {0, 0, 0x80FF0000u}, {0, 1, 0x00000000u}, {1, 0, 0x80FF0000u}, {1, 1, 0x00000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot * 2 + c.flag);
        // Flags carry over from case to case. In the third case slot 0 still has its flag set
        // while slot 1 must turn red, which shows that each slot follows its own flag.
        source.slotFlags[c.slot] = c.flag;
        Command(CTargetController::CMD_INSPECTION_ARRIVED);
        EXPECT_EQ(c.tint, buttons[c.slot]->GetIconTint().ToArgb());
        EXPECT_EQ(20 + c.slot, buttons[c.slot]->GetItemIconId());
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
