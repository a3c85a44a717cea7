// The player-status source over the own player of the game state: the record it hands the
// player-status controller, field by field, and what the controller and the windows do with it
// (the condition popup, the clan creation window's emblems for the own badge class).
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/App/Sources/GamePlayerStatusSource.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/UI/Lists/UITextList.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/UIController.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Clan/ClanCreateWindow.h"
#include "Client/UI/Windows/Clan/ClanEmblemText.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"
#include "Client/UI/Windows/Popups/SkillInfoPopup.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kOwnId = 0x01000001u;

class GamePlayerStatusSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pPreviousWorld = SetActorWorld(&g_GameStateTask);
        g_GameStateTask.ClearGameState();
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        g_GameStateTask.FindOrCreateActor(kOwnId);
        CActor* actor = g_GameStateTask.FindActor(kOwnId);
        own = actor != nullptr ? AsLocalPlayer(actor) : nullptr;
        ASSERT_NE(nullptr, own);
        InstallGamePlayerStatus();
    }
    void TearDown() override
    {
        RemoveGamePlayerStatus();
        g_DataTableRegistry.Unload();
        g_GameStateTask.ClearGameState();
        g_GameStateTask.RemoveActor(kOwnId);
        g_GameStateTask.SetOwnPlayerId(0);
        SetActorWorld(m_pPreviousWorld);
    }

    CLocalPlayer* own = nullptr;

private:
    IActorWorld* m_pPreviousWorld = nullptr;
};

// Every field of the record, each once, from the own player's field it copies: a field read from
// a wrong member or a wrong stat-block offset shows as a mismatch.
TEST_F(GamePlayerStatusSourceTest, TheRecordCopiesTheOwnPlayerFieldByField)
{
    own->m_nHeading = -17;
    own->m_nVariant = 3;
    std::wcsncpy(own->m_Name.text, L"Runa", S_CHAR_NAME::kUnits);
    own->m_nGauge1 = 120;
    own->m_nGauge1Max = 150;
    own->m_nGauge2 = 40;
    own->m_nGauge2Max = 60;
    own->m_Conditions.Add(0, 3001, 1, 30);
    own->m_Conditions.Add(1, 3002, 2, 45);
    own->m_nLocationCode = 0x00500003u;
    own->m_nDetailByte = 6;
    own->m_nStateWord = 0x00000200u;
    own->m_nPartyMode = 2;
    own->SetClassCode(4);
    own->m_nShowFlagA = 7;
    own->m_anLevelWords[0] = 11;
    own->m_anLevelWords[1] = 22;
    own->m_anLevelWords[2] = 0xFFF0;
    own->m_nShowFlagB = 9;
    // Twelve little-endian words, each with both bytes set and the last one negative as a
    // signed stat.
    uint16_t words[12];
    for (int k = 0; k < 12; ++k) {
        words[k] = static_cast<uint16_t>(0x1234 + 0x0F11 * k);
        own->m_anStatBlock[2 * k] = static_cast<uint8_t>(words[k] & 0xFF);
        own->m_anStatBlock[2 * k + 1] = static_cast<uint8_t>(words[k] >> 8);
    }
    own->SetText(L"Hello");
    own->m_fModeAmount = 2.5f;
    own->m_nModeActive = 1;
    own->m_anModeFlags[0] = 1;
    own->m_anModeFlags[1] = 0;
    own->m_nLinkedActorId = 0x01000077u;
    for (int i = 0; i < 14; ++i)
        own->SetStatBonus(i, 3 * i - 10);
    const S_PLAYER_STATUS* p = GetPlayerStatusSource().FindOwnPlayer();
    ASSERT_NE(nullptr, p);

    auto n = [](int64_t v) { return std::to_wstring(v); };
    auto f = [](float v) { return std::to_wstring(v); };
    auto t = [](const wchar_t* v) { return std::wstring(v != nullptr ? v : L"(null)"); };
    auto signedWord = [&words](int k) { return static_cast<int64_t>(static_cast<int16_t>(words[k])); };
    // The stat of each bonus index: the block's third word is the bonus-4 stat, its words 3 to 11
    // the signed stats of bonuses 12, 7, 5, 8, 6, 9, 10, 11 and 13; bonuses 0 to 3 have none.
    const int64_t stats[kPlayerStatusBonusCount] = {
        0, 0, 0, 0, words[2], signedWord(5), signedWord(7), signedWord(4), signedWord(6), signedWord(8),
        signedWord(9), signedWord(10), signedWord(3), signedWord(11)};
    struct S_FIELD {
        std::string field;
        std::wstring value;
        std::wstring expected;
    };
    std::vector<S_FIELD> fields = {
        {"id", n(p->nId), n(kOwnId)},
        {"signed byte", n(p->nSignedByte), n(-17)},
        {"badge class", n(p->nBadgeClass), n(3)},
        {"name", t(p->pszName), L"Runa"},
        {"location code", n(p->nLocationCode), n(0x00500003)},
        {"state word", n(p->uStateWord), n(0x200)},
        {"rank", n(p->nRank), n(6)},
        {"mark code", n(p->nMarkCode), n(4)},
        {"party mode", n(p->nPartyMode), n(2)},
        {"alert flag (no record sets it)", n(p->nAlertFlag), n(0)},
        {"gauge 1", n(p->nGauge1), n(120)},
        {"gauge 1 maximum", n(p->nGauge1Max), n(150)},
        {"gauge 2", n(p->nGauge2), n(40)},
        {"gauge 2 maximum", n(p->nGauge2Max), n(60)},
        {"stat A", n(p->uStatA), n(words[0])},
        {"stat B", n(p->uStatB), n(words[1])},
        {"condition count", n(p->Conditions.nCount), n(2)},
        {"condition 0", n(p->Conditions.aEntries[0].nEffectId), n(3001)},
        {"condition 0 seconds", f(p->Conditions.aEntries[0].fValue), f(30.0f)},
        {"condition 1", n(p->Conditions.aEntries[1].nEffectId), n(3002)},
        {"condition 1 seconds", f(p->Conditions.aEntries[1].fValue), f(45.0f)},
        {"badge key", n(p->nBadgeKey), n(7)},
        {"badge value D", n(p->uBadgeD), n(11)},
        {"badge value E", n(p->uBadgeE), n(22)},
        {"badge value F", n(p->uBadgeF), n(0xFFF0)},
        {"second badge key", n(p->nBadgeKey2), n(9)},
        {"greeting", t(p->pszGreeting), L"Hello"},
        {"countdown", f(p->fCountdown), f(2.5f)},
        {"pending flag", n(p->nPendingFlag), n(1)},
        {"choice flag 1", n(p->nChoiceFlag1), n(1)},
        {"choice flag 2", n(p->nChoiceFlag2), n(0)},
        {"named actor", n(p->nNamedActorId), n(0x01000077)},
    };
    for (int i = 0; i < kPlayerStatusBonusCount; ++i) {
        fields.push_back({"stat of bonus " + std::to_string(i), n(p->anStats[i]), n(stats[i])});
        fields.push_back({"bonus " + std::to_string(i), n(p->GetStatBonus(i)), n(3 * i - 10)});
    }
    for (const S_FIELD& field : fields)
        EXPECT_EQ(field.expected, field.value) << field.field;

    // The controller's accessors read the same fields.
    CPlayerStatusController controller;
    controller.FindPlayer();
    EXPECT_EQ(3, controller.GetPlayerByte48());
    EXPECT_EQ(-17.0f, controller.GetPlayerByte46());
    EXPECT_EQ(4, controller.GetPlayerMarkCode());
}

// A click on condition entry i (bindings 1 and 2, index in value 3) fills the skill popup with
// that condition's skill; an entry beyond the list leaves the popup alone.
TEST_F(GamePlayerStatusSourceTest, AConditionEntryOpensItsSkillInThePopup)
{
    own->m_Conditions.Add(0, 3001, 1, 30);
    own->m_Conditions.Add(1, 3002, 1, 45);
    CSkillInfoPopup popup;
    ASSERT_EQ(1, popup.Build());
    CUIElement* previous = g_UIPopupHost.SetPopup(CSkillInfoPopup::kPopupKind, &popup);
    CPlayerStatusController controller;
    controller.FindPlayer();
    const struct {
        int32_t binding, index, skill;
    } cases[] = {{1, 1, 3002}, {2, 0, 3001}, {1, 2, 0}, {1, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binding * 10 + c.index);
        popup.Fill(0, 0);
        CUIElement::S_BINDING_ENTRY entry{};
        entry.nBindingId = c.binding;
        entry.anValues[3] = c.index;
        controller.OnBoundControl(entry);
        EXPECT_EQ(c.skill, popup.GetSkillId());
    }
    g_UIPopupHost.SetPopup(CSkillInfoPopup::kPopupKind, previous);
}

// The badge notice stores the own player's badge values and sends the controller its command at
// once, in the middle of a frame: the bound labels show the values just stored, not those that the
// frame's lookup copied before.
TEST_F(GamePlayerStatusSourceTest, TheBadgeLabelsShowANoticesValuesAtOnce)
{
    own->m_anLevelWords[0] = 11;
    own->m_anLevelWords[1] = 22;
    own->m_anLevelWords[2] = 44;
    CPlayerStatusController controller;
    controller.FindPlayer();
    const int32_t bindings[3] = {61, 60, 63};
    CUINumberLabel labels[3];
    for (int i = 0; i < 3; ++i)
        g_UIControllerManager.GetRegistry().Insert(bindings[i], &labels[i]);
    own->m_anLevelWords[0] = 111;
    own->m_anLevelWords[1] = 222;
    own->m_anLevelWords[2] = 444;
    controller.OnCommand(S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, CPlayerStatusController::CMD_BADGES));
    const double shown[3] = {111.0, 222.0, 444.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(shown[i], labels[i].GetNumber(), 1e-9) << bindings[i];
        g_UIControllerManager.GetRegistry().RemoveControl(&labels[i]);
    }
}

// The badge table (key, column 0 the image value, column 1 the badge class) and the emblem
// texts of its keys.
bool LoadEmblemTables()
{
    using tools::DataCell;
    tools::DataTableSpec choices, texts;
    const struct {
        int32_t key, badgeClass;
        const char16_t* first;
        const char16_t* second;
    } rows[] = {{21, 2, u"Oak", u"leaf"}, {22, 3, u"Iron", u"ring"}, {23, 2, u"Red", u"wing"}};
    for (const auto& r : rows) {
        choices.rows.push_back({{r.key}, {DataCell::MakeInt(1), DataCell::MakeInt(r.badgeClass)}});
        texts.rows.push_back({{r.key}, {DataCell::MakeText(r.first), DataCell::MakeText(r.second)}});
    }
    std::string error;
    std::vector<uint8_t> a, b, master;
    if (!tools::WriteDataTable(choices, a, error) || !tools::WriteDataTable(texts, b, error) ||
        !tools::WriteMasterTable({{kClanEmblemChoiceTable, a}, {kClanEmblemTable, b}}, master, error))
        return false;
    return g_DataTableRegistry.LoadMasterImage(master) == 1;
}

// The own player's badge class is its variant word: a class-2 player finds the emblems of class
// 2 in the creation window, which then opens; class 1 founds no clan and the window stays shut.
TEST_F(GamePlayerStatusSourceTest, AClassTwoBadgeOpensTheClanCreationWindowWithItsEmblems)
{
    ASSERT_TRUE(LoadEmblemTables());
    // The window asks the controller table for the player-status controller.
    g_UIControllerManager.RegisterControllerFactory(CPlayerStatusController::kId, MakePlayerStatusController);
    g_UIControllerManager.RegisterControllers();
    auto* controller =
        dynamic_cast<CPlayerStatusController*>(g_UIControllerManager.GetController(CPlayerStatusController::kId));
    ASSERT_NE(nullptr, controller);
    const struct {
        int32_t variant;
        bool shown;
        std::vector<std::wstring> emblems;
    } cases[] = {{2, true, {L"Oakleaf", L"Redwing"}}, {1, false, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        own->m_nVariant = c.variant;
        controller->FindPlayer();
        auto* window = new CClanCreateWindow(kTaskClassWindow, 0x7A44);
        window->Build();
        window->FillEmblems();
        EXPECT_EQ(c.shown, !window->IsOwnHidden());
        CUITextListSource* rows = window->GetEmblemChoice()->GetList()->GetTextSource();
        std::vector<std::wstring> emblems;
        for (int32_t i = 0; i < rows->GetCount(); ++i)
            emblems.push_back(rows->GetRowText(i));
        EXPECT_EQ(c.emblems, emblems);
        window->Destroy();
    }
    g_UIControllerManager.RegisterControllerFactory(CPlayerStatusController::kId, nullptr);
    g_UIControllerManager.RegisterControllers();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
