// The clan relation window on a real device under Wine with the sample sheet and the relation
// texts: a relation of kind 2 with "Millford Guard", its emblem (image 1944 + 5) and its state
// name. The frame is kept as a BMP (the path is printed) and checked at a few pixels.
#include "../../PopupTextsSupport.h"
#include "../../UIDeviceTestSupport.h"
#include "ClanRelationTestSupport.h"

#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Windows/ClanRelation/ClanRelationWindow.h"
#include "tools/DataBuilder/Runs/SampleClanRelation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

class ClanRelationWindowDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        tools::SampleTexts table3, table4;
        tools::SampleTextLists lists3;
        std::vector<tools::TextIndexRecord> index;
        tools::AddClanRelationTexts(table3, lists3, table4, index);
        ASSERT_TRUE(popuptest::LoadPopupTexts(table3, lists3));
        ASSERT_TRUE(LoadRelationTables());
        m_pPrevSource = SetClanRelationControllerSource(&source);
        UIDeviceTestBase::SetUp();
    }
    void TearDown() override
    {
        UIDeviceTestBase::TearDown();
        SetClanRelationControllerSource(m_pPrevSource);
        g_DataTableRegistry.Unload();
        popuptest::UnloadPopupTexts();
    }

    CFakeRelationSource source;

private:
    IClanRelationControllerSource* m_pPrevSource = nullptr;
};

} // namespace

TEST_F(ClanRelationWindowDeviceTest, ARelationDrawsItsEmblemNameAndState)
{
    source.state = 2;
    source.target = L"Millford Gu";
    source.text = L"Trade by the river";
    source.textFlag = 1;
    source.emblemKey = 3;
    source.stateKey = 2;
    source.number = 120;
    source.counts[0] = 4;
    auto* window = new CClanRelationWindow(kTaskClassWindow, 0x7A41);
    manager.AddChild(window);
    window->Build();
    window->SetPosition(CUIPoint(20, 20));
    window->Show();
    window->ShowCounts();
    window->ShowDeclaration();
    window->ShowStatus();
    Frame();
    Frame();
    const std::vector<uint32_t> px = Draw();
    const std::wstring path = SaveArtefact(px, L"clan_relation_window.bmp");
    std::printf("clan relation window frame saved to %ls\n", path.c_str());

    ASSERT_TRUE(window->GetEmblemImage()->IsVisible());
    // Emblem 1944 + 5 is a shield of (205, 245, 75) on the sample sheet.
    auto emblem = [](S_RGB c) { return c.r > 180 && c.g > 220 && c.b < 110; };
    EXPECT_TRUE(AnyPixelIn(px, window->GetEmblemImage(), emblem));
    // The other clan's name and the relation text (side 1) in white.
    auto white = [](S_RGB c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    EXPECT_TRUE(AnyPixelIn(px, window->GetOtherClanLabel(), white));
    EXPECT_TRUE(AnyPixelIn(px, window->GetNameLabel(), white));
    EXPECT_STREQ(L"Trading", window->GetStateLabel()->GetText());
    EXPECT_TRUE(AnyPixelIn(px, window->GetStateLabel(), white));
    // Nothing is drawn where the hidden unsigned number would stand.
    EXPECT_FALSE(window->GetUnsignedLabel()->IsVisible());
}

}  // namespace CALYXO_TEST_FILE
