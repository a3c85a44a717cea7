// The status card (popup kind 6) built by the UI manager on a real device under Wine and filled
// by the player-status controller with run 1's own player.
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "Client/Data/UserOptions.h"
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
}
