// The formation skill controller with the real hub, the formation controller beside it, controls
// the test registers and formation tables written for the test: its modes, the usable bits of the
// three skills, the replies, the error texts and the information card's countdown.
#include "FormationTestSupport.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/UIWindow.h"
#include "Client/UI/Windows/Popups/PopupPanel8.h"
#include "Client/UI/Input/KeyBindings.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "../../FakeKeyOptions.h"

namespace CALYXO_TEST_FILE {

namespace {

using S = CFormationSkillController;
constexpr int32_t kFormation = 1;
// A second formation with a name row and no skills.
constexpr int32_t kOtherFormation = 2;
// A formation type without a name row.
constexpr int32_t kUnnamedFormation = 7;
const int32_t kSkills[] = {1001, 2001, 3001};

class FormationSkillTest : public FormationFixture {
protected:
    void SetUp() override
    {
        FormationFixture::SetUp();
        // Formation 1 names its three skills in columns 11 to 13; its name row reads "Wedge".
        std::vector<tools::DataCell> group(14, tools::DataCell::MakeInt(0));
        for (int i = 0; i < 3; ++i)
            group[static_cast<size_t>(11 + i)] = tools::DataCell::MakeInt(kSkills[i]);
        tools::DataTableSpec groups;
        groups.rows.push_back({{kFormation}, group});
        tools::DataTableSpec names;
        names.rows.push_back({{kFormation},
                              {tools::DataCell::MakeText(u"Wedge"), tools::DataCell::MakeInt(0),
                               tools::DataCell::MakeText(u"Close up")}});
        names.rows.push_back({{kOtherFormation},
                              {tools::DataCell::MakeText(u"Column"), tools::DataCell::MakeInt(0),
                               tools::DataCell::MakeText(u"Single file")}});
        std::vector<uint8_t> a;
        std::vector<uint8_t> b;
        std::vector<uint8_t> master;
        std::string error;
        ASSERT_TRUE(tools::WriteDataTable(groups, a, error)) << error;
        ASSERT_TRUE(tools::WriteDataTable(names, b, error)) << error;
        ASSERT_TRUE(tools::WriteMasterTable({{0xA86EF228u, a}, {0x2E474B1Cu, b}}, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    }
    void TearDown() override
    {
        g_DataTableRegistry.Unload();
        FormationFixture::TearDown();
    }
    void Command(int32_t code, int32_t result = 0)
    {
        S_TASK_MESSAGE msg(UI_CONTROLLER_CLASS_CODE, S::kControllerId, TASK_KIND_DATA, code);
        msg.anParam[6] = result;
        skills->OnCommand(msg);
    }
    // The own group gets formation 1: the formation type's event, then the group's notice.
    void SetOwnFormation()
    {
        source.formations[0] = kFormation;
        source.subjectA = kFormation;
        source.subjectB = 0;
        Command(S::CMD_FORMATION_TYPE);
        Command(S::CMD_FORMATION_SET);
    }
};

TEST_F(FormationSkillTest, TheModeFollowsTheRaidAndItsPresentMembers)
{
    OwnHeadsGroup0();
    auto* buttonD = controls.Bind(S::Binding(0x0D), new CUITextButton());
    auto* label = controls.Bind(S::Binding(0x0C), new CUILabel());
    const struct { int32_t partyMode; int32_t present; int32_t mode; bool buttonD; const wchar_t* text; } cases[] = {
        {2, 3, 0, true, L""},
        {2, 2, 3, false, L""},
        {1, 3, 1, false, L"t3:458"},
        {2, 5, 0, true, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        label->SetText(L"");
        source.partyMode = c.partyMode;
        source.presentMembers = c.present;
        skills->UpdateMode();
        EXPECT_EQ(c.mode, skills->GetMode());
        EXPECT_EQ(!c.buttonD, buttonD->IsDisabled());
        EXPECT_EQ(std::wstring(c.text), label->GetText());
    }
}

TEST_F(FormationSkillTest, OutsideARaidTheFormationAndTheSkillWindowAreCleared)
{
    OwnHeadsGroup0();
    auto* window = controls.Bind(S::Binding(0x10), new CUIWindow(kTaskNone));
    SetOwnFormation();
    EXPECT_EQ(kFormation, skills->GetFormationType());
    EXPECT_TRUE(skills->AreSkillsShown());
    EXPECT_TRUE(window->IsVisible());
    source.partyMode = 0;
    skills->UpdateMode();
    EXPECT_EQ(1, skills->GetMode());
    EXPECT_EQ(0, skills->GetFormationType());
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(FormationSkillTest, MarkingSkillOneUsableSetsOnlyItsBit)
{
    OwnHeadsGroup0();
    SetOwnFormation();
    const int32_t before = skills->GetFlags();
    EXPECT_EQ(0, before & S::FLAG_SKILLS);
    skills->MarkSkillUsable(kSkills[1]);
    EXPECT_EQ(before | 0x0020, skills->GetFlags());
    // A skill of no formation changes nothing.
    skills->MarkSkillUsable(4444);
    EXPECT_EQ(before | 0x0020, skills->GetFlags());
    EXPECT_EQ(kSkills[2], skills->GetSkillId(2));
}

TEST_F(FormationSkillTest, ARepliedFormationMakesAllSkillsUsableAndEnablesTheButtons)
{
    auto* buttonE = controls.Bind(S::Binding(0x0E), new CUITextButton());
    auto* buttonF = controls.Bind(S::Binding(0x0F), new CUITextButton());
    buttonE->SetDisabled(true);
    buttonF->SetDisabled(true);
    for (int32_t reply : {S::REPLY_SKILLS_READY, S::REPLY_FORMATION_RESULT}) {
        SCOPED_TRACE(reply);
        skills->Activate();
        Command(reply, 1);
        EXPECT_EQ(S::FLAG_SKILLS, skills->GetFlags() & S::FLAG_SKILLS);
        EXPECT_FALSE(buttonF->IsDisabled());
    }
    EXPECT_TRUE(Messages(3).empty());
}

TEST_F(FormationSkillTest, AFormationErrorNamesItsCode)
{
    const struct { int32_t code; const wchar_t* text; } cases[] = {
        {9999, L"t3:485t3:490 9999"},
        {2604, L"t3:485t3:494"},
        {2618, L"t3:485t3:491"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        services.messages.clear();
        Command(S::REPLY_FORMATION_RESULT, c.code);
        EXPECT_EQ(std::vector<std::wstring>{c.text}, Messages(3));
    }
}

TEST_F(FormationSkillTest, TheFormationNoticeShowsItsNameAndGroup)
{
    OwnHeadsGroup0();
    SetOwnFormation();
    EXPECT_EQ(std::vector<std::wstring>{L"t3:460 Wedge 1"}, Messages(1));
    // A formation without a name row shows nothing.
    services.messages.clear();
    source.subjectA = 7;
    Command(S::CMD_FORMATION_SET);
    EXPECT_TRUE(Messages(1).empty());
}

// The formation type, and with it the three skills, comes from its own event: the notice of a
// formation set for the own group tells the group but leaves the type as it is.
TEST_F(FormationSkillTest, TheOwnGroupsFormationNoticeLeavesTheFormationType)
{
    OwnHeadsGroup0();
    SetOwnFormation();
    ASSERT_EQ(kFormation, skills->GetFormationType());
    source.subjectA = kOtherFormation;
    Command(S::CMD_FORMATION_SET);
    EXPECT_EQ(std::vector<std::wstring>({L"t3:460 Wedge 1", L"t3:460 Column 1"}), Messages(1));
    EXPECT_EQ(kFormation, skills->GetFormationType());
    EXPECT_EQ(kSkills[0], skills->GetSkillId(0));
    Command(S::CMD_FORMATION_TYPE);
    EXPECT_EQ(kOtherFormation, skills->GetFormationType());
}

TEST_F(FormationSkillTest, TheValueNoticeRestartsTheCardsCountdown)
{
    // The card as its build leaves it: a bound popup (type 48) under 0x04001A.
    auto* card = new CPopupPanel8();
    card->SetTypeCode(UI_CONTROL_BOUND_POPUP);
    controls.Bind(S::Binding(0x1A), card);
    // Binding it filled it with a value of 0: its countdown ends at once.
    card->UpdateState();
    ASSERT_TRUE(card->IsCountdownExpired());
    SetAppTimeMs(5000);
    source.subjectA = 30;
    Command(S::CMD_FORMATION_VALUE);
    EXPECT_FALSE(card->IsCountdownExpired());
    // Thirty seconds on it ends.
    SetAppTimeMs(35000);
    card->UpdateState();
    EXPECT_TRUE(card->IsCountdownExpired());
    EXPECT_EQ(std::vector<std::wstring>{L"t3:459 30"}, Messages(1));
}

} // namespace

namespace {

TEST_F(FormationSkillTest, TheCardSlotIsGreyedByTheValueNoticeAndNormalAgainWithTheOwnFormation)
{
    auto* slot = new CUISlot();
    ASSERT_TRUE(slot->Create());
    ASSERT_NE(nullptr, slot->GetButton());
    controls.Bind(S::Binding(0x1A), slot);
    g_UIControllerManager.GetRegistry().Insert(S::Binding(0x1B), slot);
    Command(S::CMD_FORMATION_VALUE);
    EXPECT_EQ(0xFF808080u, slot->GetButton()->GetIconTint().ToArgb());
    OwnHeadsGroup0();
    SetOwnFormation();
    EXPECT_EQ(0u, slot->GetButton()->GetIconTint().ToArgb());
}

TEST_F(FormationSkillTest, TheShownSkillsTakeTheSecondKeyNoticeEachFrame)
{
    CFakeKeyOptions options;
    g_KeyBindings.SetOptionSource(&options);
    g_KeyBindings.LoadDefaults();
    g_KeyBindings.ApplyOptions();
    // While the skill window is hidden the notice waits.
    skills->UpdateState();
    EXPECT_TRUE(g_KeyBindings.TakeChangedNotice1());
    OwnHeadsGroup0();
    SetOwnFormation();
    ASSERT_TRUE(skills->AreSkillsShown());
    g_KeyBindings.ApplyOptions();
    skills->UpdateState();
    EXPECT_FALSE(g_KeyBindings.TakeChangedNotice1());
    // The other windows' notices stay theirs.
    EXPECT_TRUE(g_KeyBindings.TakeChangedNotice2());
    g_KeyBindings.SetOptionSource(nullptr);
}

} // namespace

namespace {

TEST_F(FormationSkillTest, TheInformationCardShowsTheOwnClassAsItsKind)
{
    auto* card = new CPopupPanel8();
    ASSERT_EQ(1, card->Build());
    CUIElement* previous = g_UIPopupHost.SetPopup(8, card);
    OwnHeadsGroup0();
    SetOwnFormation();
    source.ownClass = 2;
    // Text 261 lists the class names (strings 262.. as its entries 1..6).
    std::vector<std::u16string> texts;
    for (int i = 0; i < 1500; ++i)
        texts.push_back(ToU16("t3:" + std::to_string(i)));
    tools::TextTableSpec spec = tools::MakeTextTableSpec(3, texts);
    spec.entries[261].param = 7;
    ASSERT_TRUE(LoadTextTableImage(3, tools::WriteTextTable(spec)));
    CUIElement::S_BINDING_ENTRY entry = {};
    entry.nBindingId = S::Binding(0x01);
    skills->OnBoundControl(entry);
    const std::wstring kind = card->GetKindLabel() != nullptr ? card->GetKindLabel()->GetText() : L"";
    const std::wstring headline = card->GetHeadline() != nullptr ? card->GetHeadline()->GetText() : L"";
    g_UIPopupHost.SetPopup(8, previous);
    g_UIControllerManager.GetRegistry().RemoveControl(card);
    delete card;
    EXPECT_EQ(L"Wedge", headline);
    // Class 2 names an entry of the class list (format text 262), not the "no kind" text 263.
    EXPECT_EQ(L"t3:262", kind);
}

// The information card is hidden only without a formation type; a type without a name row
// shows the card with empty names.
TEST_F(FormationSkillTest, TheInformationCardHidesOnlyWithoutAFormationType)
{
    auto* card = new CPopupPanel8();
    ASSERT_EQ(1, card->Build());
    CUIElement* previous = g_UIPopupHost.SetPopup(8, card);
    const struct {
        int32_t type;
        bool shown;
        const wchar_t* headline;
    } cases[] = {
        {kFormation, true, L"Wedge"},
        {kUnnamedFormation, true, L""},
        {0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        card->SetHeadline(L"stale");
        g_UIPopupHost.Show(8, CUIPoint(0, 0));
        source.subjectA = c.type;
        Command(S::CMD_FORMATION_TYPE);
        ASSERT_EQ(c.type, skills->GetFormationType());
        CUIElement::S_BINDING_ENTRY entry = {};
        entry.nBindingId = S::Binding(0x01);
        skills->OnBoundControl(entry);
        EXPECT_EQ(c.shown, g_UIPopupHost.IsShown(8));
        if (c.headline != nullptr) {
            ASSERT_NE(nullptr, card->GetHeadline());
            EXPECT_EQ(std::wstring(c.headline), card->GetHeadline()->GetText());
        }
    }
    g_UIPopupHost.SetPopup(8, previous);
    g_UIControllerManager.GetRegistry().RemoveControl(card);
    delete card;
}

} // namespace

}  // namespace CALYXO_TEST_FILE
