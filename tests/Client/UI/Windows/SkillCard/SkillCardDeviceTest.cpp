// The skill card (popup kind 4), the skill tooltip window in its three forms and the status card
// (popup kind 6) filled by the player-status controller with run 1's own player, drawn on a real
// device under Wine with the sample sheet. The popups are shown for an anchor control the way
// the pointer resting on it shows them (a popup panel hides itself when no element holds the
// tooltip). Each frame is checked by pixels and kept as a BMP under artefacts/ (the path is
// printed).
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/UIPopupMaker.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"
#include "Client/UI/Windows/Popups/PopupGameSource.h"
#include "Client/UI/Windows/Popups/PopupWindowMaker.h"
#include "Client/UI/Windows/Popups/SkillInfoCard.h"
#include "Client/UI/Windows/Popups/StatusValuesPopup.h"
#include "Client/UI/Windows/Tooltip/SkillTooltipWindow.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "tools/DataBuilder/UI/SampleStatusTexts.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "../../PopupTextsSupport.h"
#include "../../UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;
using tools::DataCell;

class CBookSource : public IPopupGameSource {
public:
    bool GetOwnCodeByte(int32_t, uint8_t& value) override
    {
        value = 9;
        return true;
    }
    const CSkillBook* GetSkillBook() override { return &book; }
    CSkillBook book;
};

// The own player of run 1 as its 2/4 reply leaves it: gauges 800 of 1000 and 300 of 400.
class CRunOneStatus : public IPlayerStatusSource {
public:
    CRunOneStatus()
    {
        player.nId = 0x01000001;
        player.pszName = L"Runa";
        player.pszGreeting = L"";
        player.nGauge1 = 800;
        player.nGauge1Max = 1000;
        player.nGauge2 = 300;
        player.nGauge2Max = 400;
    }
    const S_PLAYER_STATUS* FindOwnPlayer() override { return &player; }
    S_PLAYER_STATUS player;
};

bool WriteSkillTables()
{
    auto I = DataCell::MakeInt;
    auto T = DataCell::MakeText;
    auto Byte = DataCell::MakeByte;
    std::string error;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    auto add = [&](uint32_t id, const std::vector<tools::DataRow>& rows) {
        tools::DataTableSpec spec;
        spec.keyColumns = static_cast<uint32_t>(rows[0].keys.size());
        spec.rows = rows;
        std::vector<uint8_t> image;
        if (!tools::WriteDataTable(spec, image, error))
            return false;
        tables.emplace_back(id, image);
        return true;
    };
    std::vector<DataCell> cells = {I(0), I(12), I(0), I(2), I(0), I(0), Byte(1)};
    cells.resize(17, Byte(3));
    std::vector<tools::DataRow> main, texts, levels, seconds;
    main.push_back({{1001}, cells});
    texts.push_back({{1001}, {T(u"Slash"), T(u"A quick cut across the guard."), T(u""), T(u"Blade")}});
    levels.push_back({{1001, 1}, {I(40), I(15), I(7), I(0), I(0), I(0), I(0), Byte(2), Byte(5)}});
    seconds.push_back({{5}, {T(u"Swords")}});
    std::vector<uint8_t> master;
    if (!add(kSkillTableId, main) || !add(kSkillTextTableId, texts) || !add(kSkillLevelTableId, levels) ||
        !add(kSkillSecondTableId, seconds))
        return false;
    return tools::WriteMasterTable(tables, master, error) && g_DataTableRegistry.LoadMasterImage(master) == 1;
}

class SkillCardDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        ResetUserOptions();
        // The sample texts: the popups' and the skill card's captions and formats.
        tools::SampleTexts status1, status3;
        tools::AddStatusTexts(status1, status3);
        ASSERT_TRUE(popuptest::LoadPopupTexts(status3));
        ASSERT_TRUE(WriteSkillTables());
        source.book.Build();
        m_pPrevSource = SetPopupGameSource(&source);
        m_pPrevStatus = SetPlayerStatusSource(&status);
        m_pPrevMaker = SetUIPopupMaker(&maker);
        UIDeviceTestBase::SetUp();
    }
    void TearDown() override
    {
        UIDeviceTestBase::TearDown();
        SetUIPopupMaker(m_pPrevMaker);
        SetPlayerStatusSource(m_pPrevStatus);
        SetPopupGameSource(m_pPrevSource);
        source.book.ClearRecords();
        g_DataTableRegistry.Unload();
        popuptest::UnloadPopupTexts();
    }
    // An anchor control at (x, y) whose resting pointer shows popup `kind` beside it.
    void ShowBeside(int kind, float x, float y)
    {
        auto* anchor = new CUIControl();
        manager.AddChild(anchor);
        anchor->SetPosition(CUIPoint(x, y));
        anchor->SetSize(CUIPoint(32.0f, 32.0f));
        anchor->SetPopupKind(kind);
        anchor->Show();
        Frames(1);
        anchor->ShowTooltipByKeyboard();
    }
    std::vector<uint32_t> Settle()
    {
        Frames(3);
        return ReadBackBuffer();
    }
    // The pixels of the element's rectangle that pass a test.
    template <class F>
    static int CountIn(const std::vector<uint32_t>& px, const CUIElement* e, F&& test)
    {
        const CUIPoint p = e->GetScreenPosition();
        return CountPixels(px, int(p.x), int(p.y), int(e->GetSize().x), int(e->GetSize().y), test);
    }
    static bool IsClear(const S_RGB& c) { return c.r == 0x30 && c.g == 0x30 && c.b == 0x30; }
    static bool IsText(const S_RGB& c) { return c.r + c.g + c.b > 400; }

    CBookSource source;
    CRunOneStatus status;
    CPopupWindowMaker maker;

private:
    IPopupGameSource* m_pPrevSource = nullptr;
    IPlayerStatusSource* m_pPrevStatus = nullptr;
    IUIPopupMaker* m_pPrevMaker = nullptr;
};

} // namespace

TEST_F(SkillCardDeviceTest, TheSkillCardDrawsItsHeaderAndPanel)
{
    auto* card = dynamic_cast<CSkillInfoCard*>(g_UIPopupHost.GetPopup(CSkillInfoCard::kPopupKind));
    ASSERT_NE(nullptr, card);
    g_UserOptions.OptionBytes[CSkillInfoCard::kDetailOption] = 3;
    ShowBeside(CSkillInfoCard::kPopupKind, 20.0f, 20.0f);
    ASSERT_EQ(1, card->Show(source.book.FindSkill(1001), 1));
    const std::vector<uint32_t> px = Settle();
    const std::wstring path = SaveArtefact(px, L"skill_card.bmp");
    std::printf("skill card: %ls\n", path.c_str());
    ASSERT_TRUE(card->IsVisible());
    EXPECT_EQ(0, card->GetShownPanel());
    // The overlay skin covers the card: no cleared pixel inside its border.
    const CUIPoint at = card->GetScreenPosition();
    const int w = int(card->GetSize().x), h = int(card->GetSize().y);
    EXPECT_EQ(0, CountPixels(px, int(at.x) + 3, int(at.y) + 3, w - 6, h - 6, IsClear));
    // The category icon (248: a red field with a pale blade) and the name and description texts.
    ASSERT_TRUE(card->GetIcon()->IsVisible());
    EXPECT_GT(CountIn(px, card->GetIcon(), [](const S_RGB& c) { return c.r > 150 && c.g < 120 && c.b < 100; }), 100);
    EXPECT_GT(CountIn(px, card->GetNameLabel(), IsText), 5);
    EXPECT_GT(CountIn(px, card->GetDescription(0), IsText), 5);
    // Nothing is drawn right of the card.
    EXPECT_EQ(0, CountPixels(px, int(at.x) + w + 2, int(at.y), 40, h, [](const S_RGB& c) { return !IsClear(c); }));
    // Caption 992 (yellow), the icon row under it, and the requirement line on rows of its own
    // below the row, inside the card.
    const CUILabel* iconCaption = card->GetIconCaption();
    const CUILabel* requirement = card->GetRequirementLabel(0);
    ASSERT_TRUE(requirement->IsVisible());
    EXPECT_GT(CountIn(px, iconCaption, [](const S_RGB& c) { return c.r > 180 && c.g > 180 && c.b < 100; }), 5);
    EXPECT_GT(CountIn(px, requirement, IsText), 5);
    float rowBottom = iconCaption->GetScreenPosition().y + iconCaption->GetSize().y;
    for (int i = 0; i < CSkillInfoCard::kIconCount - 1; ++i) {
        for (const CUIElement* e : {static_cast<const CUIElement*>(card->GetRowIcon(i)),
                                    static_cast<const CUIElement*>(card->GetRowIconLabel(i))})
            rowBottom = std::max(rowBottom, e->GetScreenPosition().y + e->GetSize().y);
    }
    EXPECT_GE(card->GetRequirementCaption(0)->GetScreenPosition().y, rowBottom);
    EXPECT_GE(requirement->GetScreenPosition().y, rowBottom);
    EXPECT_LE(requirement->GetScreenPosition().y + requirement->GetSize().y, at.y + h);
}

TEST_F(SkillCardDeviceTest, TheSkillTooltipDrawsItsThreeForms)
{
    S_SKILL_ITEM item;
    item.pszName = L"Scroll of Slash";
    item.pszSubtitle = L"Scroll";
    item.pszCategory = L"Scrolls";
    item.nRestriction = 3;
    item.nSkillId = 1001;
    item.nSkillLevel = 1;
    // The tooltip stands for an element under the pointer (kind 2 shows no popup window of its
    // own): the embedded card, a popup panel, stays shown only while such an element exists.
    ShowBeside(2, 600.0f, 440.0f);
    float heights[3] = {};
    for (uint8_t mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(int(mode));
        auto* window = new CSkillTooltipWindow();
        manager.AddChild(window);
        ASSERT_EQ(1, window->Create(L"Skill", CTooltipPopup::kSkillWindow, 14.0f));
        window->SetPosition(CUIPoint(20.0f, 30.0f));
        window->Show();
        g_UserOptions.OptionBytes[CTooltipPopup::kTooltipModeOption] = mode;
        window->BuildBody(item);
        const std::vector<uint32_t> px = Settle();
        const std::wstring name = L"skill_tooltip_" + std::to_wstring(mode) + L".bmp";
        const std::wstring path = SaveArtefact(px, name.c_str());
        std::printf("skill tooltip, mode %d: %ls\n", int(mode), path.c_str());
        const CUIElement* frame = window->GetFrame();
        heights[mode - 1] = frame->GetSize().y;
        const CUIPoint at = frame->GetScreenPosition();
        const int w = int(frame->GetSize().x), h = int(frame->GetSize().y);
        // The name-only form fits the name; the others are the window's full width.
        if (mode == 1) {
            EXPECT_EQ(int(window->GetNameLabel()->GetSize().x) + 16, w);
        } else {
            EXPECT_EQ(int(CSkillTooltipWindow::kWidth), w);
        }
        EXPECT_EQ(0, CountPixels(px, int(at.x) + 3, int(at.y) + 3, w - 6, h - 6, IsClear));
        EXPECT_GT(CountIn(px, window->GetNameLabel(), IsText), 5);
        EXPECT_EQ(mode == 3, !window->GetSkillPanel()->IsOwnHidden());
        if (mode == 3) {
            EXPECT_GT(CountIn(px, window->GetCard()->GetNameLabel(), IsText), 5);
            EXPECT_GT(CountIn(px, window->GetCard()->GetIcon(),
                              [](const S_RGB& c) { return c.r > 150 && c.g < 120 && c.b < 100; }),
                      100);
        }
        // Below the frame the screen is clear.
        EXPECT_EQ(0, CountPixels(px, int(at.x), int(at.y) + h + 2, w, 20, [](const S_RGB& c) { return !IsClear(c); }));
        window->Destroy();
    }
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_LT(heights[1], heights[2]);
}

TEST_F(SkillCardDeviceTest, TheStatusCardShowsTheControllersValuesOfRunOnesPlayer)
{
    auto* card = dynamic_cast<CStatusValuesPopup*>(g_UIPopupHost.GetPopup(6));
    ASSERT_NE(nullptr, card);
    ShowBeside(6, 40.0f, 40.0f);
    // The test's UI registers no factories: the real controller takes its place for the test.
    CPlayerStatusController controller;
    CUIController* previous = g_UIControllerManager.ReplaceController(CPlayerStatusController::kId, &controller);
    controller.UpdateState();
    g_UIControllerManager.ReplaceController(CPlayerStatusController::kId, previous);
    EXPECT_NEAR(800.0, card->GetNumber(0)->GetNumber(), 1e-9);
    EXPECT_NEAR(1000.0, card->GetNumber(0)->GetSecondNumber(), 1e-9);
    EXPECT_NEAR(300.0, card->GetNumber(2)->GetNumber(), 1e-9);
    EXPECT_NEAR(400.0, card->GetNumber(2)->GetSecondNumber(), 1e-9);
    const std::vector<uint32_t> px = Settle();
    const std::wstring path = SaveArtefact(px, L"status_card.bmp");
    std::printf("status card: %ls\n", path.c_str());
    ASSERT_TRUE(card->IsVisible());
    const CUIPoint at = card->GetScreenPosition();
    const int w = int(card->GetSize().x), h = int(card->GetSize().y);
    EXPECT_EQ(0, CountPixels(px, int(at.x) + 3, int(at.y) + 3, w - 6, h - 6, IsClear));
    // The two gauges' numbers are drawn.
    EXPECT_GT(CountIn(px, card->GetNumber(0), IsText), 5);
    EXPECT_GT(CountIn(px, card->GetNumber(2), IsText), 5);
}

}  // namespace CALYXO_TEST_FILE
