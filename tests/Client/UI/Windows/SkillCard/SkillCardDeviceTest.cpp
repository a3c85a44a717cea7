// The skill card, the skill tooltip window in its three forms and the status card filled by the
// player-status controller, drawn on a real device under Wine with the sample sheet. Each frame
// is kept as a BMP (the path is printed) and checked at a few pixels.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/UserOptions.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/UIPopupMaker.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"
#include "Client/UI/Windows/Popups/PopupGameSource.h"
#include "Client/UI/Windows/Popups/PopupWindowMaker.h"
#include "Client/UI/Windows/Popups/SkillInfoCard.h"
#include "Client/UI/Windows/Popups/StatusValuesPopup.h"
#include "Client/UI/Windows/Tooltip/SkillTooltipWindow.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "../../PopupTextsSupport.h"
#include "../../UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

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
        ASSERT_TRUE(popuptest::LoadPopupTexts());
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
    std::vector<uint32_t> Draw()
    {
        if (m_pDevice->BeginScene(63, kClear, 1.0f, 0)) {
            manager.DrawTree();
            m_pDevice->EndScene();
        }
        return ReadBackBuffer();
    }
    // A pixel of the element's rectangle that is not the cleared background.
    static bool Drawn(const std::vector<uint32_t>& px, const CUIElement* e, int dx, int dy)
    {
        const CUIPoint p = e->GetScreenPosition();
        const S_RGB c = At(px, int(p.x) + dx, int(p.y) + dy);
        return std::abs(c.r - 0x30) + std::abs(c.g - 0x30) + std::abs(c.b - 0x30) > 24;
    }
    // Any bright text pixel inside the label.
    static bool HasText(const std::vector<uint32_t>& px, const CUIElement* e)
    {
        const CUIPoint p = e->GetScreenPosition();
        for (int y = int(p.y); y < int(p.y + e->GetSize().y); ++y)
            for (int x = int(p.x); x < int(p.x + e->GetSize().x); ++x)
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) {
                    const S_RGB c = At(px, x, y);
                    if (c.r + c.g + c.b > 400)
                        return true;
                }
        return false;
    }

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
    ASSERT_EQ(1, card->Show(source.book.FindSkill(1001), 1));
    card->CUIElement::SetPosition(CUIPoint(20, 20));
    Draw();
    const std::vector<uint32_t> px = Draw();
    const std::wstring path = SaveBmp(px, L"skill_card.bmp");
    std::printf("skill card frame saved to %ls\n", path.c_str());
    EXPECT_EQ(0, card->GetShownPanel());
    EXPECT_TRUE(Drawn(px, card, int(card->GetSize().x) - 4, int(card->GetSize().y) - 4));
    EXPECT_TRUE(HasText(px, card->GetNameLabel()));
    EXPECT_TRUE(HasText(px, card->GetDescription(0)));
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
    float heights[3] = {};
    for (uint8_t mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(int(mode));
        auto* window = new CSkillTooltipWindow();
        manager.AddChild(window);
        ASSERT_EQ(1, window->Create(L"Skill", CTooltipPopup::kSkillWindow, 14.0f));
        window->SetPosition(CUIPoint(10 + 210.0f * (mode - 1), 30));
        window->Show();
        g_UserOptions.OptionBytes[CTooltipPopup::kTooltipModeOption] = mode;
        window->BuildBody(item);
        window->GetTitleLabel()->Hide();
        heights[mode - 1] = window->GetFrame()->GetSize().y;
        Draw();
        const std::vector<uint32_t> px = Draw();
        const std::wstring name = L"skill_tooltip_" + std::to_wstring(mode) + L".bmp";
        const std::wstring path = SaveBmp(px, name.c_str());
        std::printf("skill tooltip (mode %d) frame saved to %ls\n", int(mode), path.c_str());
        EXPECT_TRUE(Drawn(px, window->GetFrame(), 4, 4));
        EXPECT_TRUE(HasText(px, window->GetNameLabel()));
        EXPECT_EQ(mode == 3, !window->GetSkillPanel()->IsOwnHidden());
        if (mode == 3)
            EXPECT_TRUE(HasText(px, window->GetCard()->GetNameLabel()));
        window->Hide();
    }
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_LT(heights[1], heights[2]);
}

TEST_F(SkillCardDeviceTest, TheStatusCardShowsTheControllersValuesOfRunOnesPlayer)
{
    auto* card = dynamic_cast<CStatusValuesPopup*>(g_UIPopupHost.GetPopup(6));
    ASSERT_NE(nullptr, card);
    // The test's UI registers no factories: the real controller takes its place for the test.
    CPlayerStatusController controller;
    CUIController* previous = g_UIControllerManager.ReplaceController(CPlayerStatusController::kId, &controller);
    controller.UpdateState();
    g_UIControllerManager.ReplaceController(CPlayerStatusController::kId, previous);
    EXPECT_NEAR(800.0, card->GetNumber(0)->GetNumber(), 1e-9);
    EXPECT_NEAR(1000.0, card->GetNumber(0)->GetSecondNumber(), 1e-9);
    EXPECT_NEAR(300.0, card->GetNumber(2)->GetNumber(), 1e-9);
    EXPECT_NEAR(400.0, card->GetNumber(2)->GetSecondNumber(), 1e-9);
    card->CUIElement::SetPosition(CUIPoint(40, 40));
    card->Show();
    card->GetNumber(1)->Hide();
    card->UpdateState();
    Draw();
    const std::vector<uint32_t> px = Draw();
    const std::wstring path = SaveBmp(px, L"status_card.bmp");
    std::printf("status card frame saved to %ls\n", path.c_str());
    EXPECT_TRUE(Drawn(px, card, int(card->GetSize().x) - 4, int(card->GetSize().y) - 4));
    EXPECT_TRUE(HasText(px, card->GetNumber(0)));
    EXPECT_TRUE(HasText(px, card->GetNumber(2)));
}
