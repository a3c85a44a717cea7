// The macro bar on a real device under Wine with the sample sheet: a fixture page with macros in
// cells 0, 1 and 3 (icons 0, 1 and 2), the key labels of actions 118.. and empty cells showing
// only the slot background. The frame is kept as a BMP under artefacts/ (the path is printed)
// and checked at a few pixels.
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Windows/Macro/MacroBar.h"
#include "Client/UI/Windows/Macro/MacroController.h"
#include "../../PopupTextsSupport.h"
#include "../../UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

class MacroBarDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        std::vector<std::u16string> keys;
        for (int k = 0; k < 40; ++k)
            keys.push_back(k >= 2 && k <= 11 ? std::u16string(1, char16_t(u'0' + (k - 1) % 10)) : u"?");
        ASSERT_TRUE(popuptest::LoadTextsAsTable(1, {}, {{273, keys}}));
        ASSERT_TRUE(popuptest::LoadTextsAsTable(3, {{509, u"C"}, {510, u"S"}, {511, u"A"}}));
        for (int i = 0; i < CMacroController::kMacroCount; ++i)
            CMacroController::SetMacro(i, nullptr, nullptr, 0, 0);
        g_UIControllerManager.RegisterControllerFactory(CMacroController::kControllerId, MakeMacroController);
        g_UIControllerManager.RegisterControllers();
        controller = dynamic_cast<CMacroController*>(g_UIControllerManager.GetController(CMacroController::kControllerId));
        ASSERT_NE(nullptr, controller);
        controller->Activate();
        g_KeyBindings.LoadDefaults();
        g_KeyBindings.SetCurrentSet(0);
        // Keys 1 .. 5 for the first five slots, the second with Shift; slot 5 has none.
        for (int i = 0; i < 6; ++i) {
            g_KeyBindings.SetPendingKey(0, 1, CMacroBar::kFirstKeyAction + i, i < 5 ? 2 + i : 0, i == 1 ? 2 : 0);
            g_KeyBindings.SetPendingKey(0, 2, CMacroBar::kFirstKeyAction + i, 0, 0);
        }
        g_KeyBindings.CommitEdits();
        UIDeviceTestBase::SetUp();
    }
    void TearDown() override
    {
        UIDeviceTestBase::TearDown();
        g_KeyBindings.LoadDefaults();
        g_UIControllerManager.RegisterControllerFactory(CMacroController::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllers();
        UnloadTextTable1();
        UnloadTextTable3();
    }
    static int Pixels(const std::vector<uint32_t>& px, const CUIElement* e, const std::function<bool(S_RGB)>& test)
    {
        const CUIPoint at = e->GetScreenPosition();
        return CountPixels(px, int(at.x), int(at.y), int(e->GetSize().x), int(e->GetSize().y), test);
    }

    CMacroController* controller = nullptr;
};

} // namespace

TEST_F(MacroBarDeviceTest, CellsShowTheMacroIconsAndTheLabelsTheirKeys)
{
    const wchar_t* line[1] = {L"hello"};
    CMacroController::SetMacro(0, L"Hail", line, 1, 0);
    CMacroController::SetMacro(1, L"Cheer", line, 1, 1);
    CMacroController::SetMacro(2, L"Call", line, 1, 2);
    for (int m : {0, 1, 2})
        controller->PutInFirstFree(m);   // slots 0, 1 and 2 of page 1
    auto* bar = new CMacroBar(kTaskClassWindow, 0x7C21);
    manager.AddChild(bar);
    ASSERT_TRUE(bar->Build());
    bar->SetPosition(CUIPoint(20, 200));
    bar->Show();
    bar->GetPageLabel()->SetValue(1);
    bar->Refresh();
    // Cell 3 shows macro 2 as well; cell 2 is cleared by a value past the store.
    bar->SetSlot(3, 2);
    bar->SetSlot(2, 100);
    Frame();
    Frame();
    if (m_pDevice->BeginScene(63, kClear, 1.0f, 0)) {
        manager.DrawTree();
        m_pDevice->EndScene();
    }
    const std::vector<uint32_t> px = ReadBackBuffer();
    const std::wstring path = SaveArtefact(px, L"macro_bar.bmp");
    std::printf("macro bar frame saved to %ls\n", path.c_str());

    auto cell = [&](int n) { return bar->GetGrid()->GetCell(n); };
    auto orange = [](S_RGB c) { return c.r > 150 && c.g > 60 && c.g < 140 && c.b < 60; };
    auto green = [](S_RGB c) { return c.g > 120 && c.r < 90 && c.b < 110; };
    auto blue = [](S_RGB c) { return c.b > 150 && c.r < 90 && c.g < 140; };
    auto white = [](S_RGB c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    EXPECT_GT(Pixels(px, cell(0), orange), 100);
    EXPECT_GT(Pixels(px, cell(1), green), 100);
    EXPECT_GT(Pixels(px, cell(3), blue), 100);
    for (int n : {2, 4, 9}) {
        EXPECT_EQ(0, Pixels(px, cell(n), orange)) << n;
        EXPECT_EQ(0, Pixels(px, cell(n), blue)) << n;
    }
    EXPECT_STREQ(L"1", bar->GetKeyLabel(0)->GetText());
    EXPECT_STREQ(L"S2", bar->GetKeyLabel(1)->GetText());
    EXPECT_STREQ(L"", bar->GetKeyLabel(5)->GetText());
    EXPECT_GT(Pixels(px, bar->GetKeyLabel(0), white), 3);
    EXPECT_EQ(0, Pixels(px, bar->GetKeyLabel(5), white));
    EXPECT_GT(Pixels(px, bar->GetPageLabel(), white), 3);
}

}  // namespace CALYXO_TEST_FILE
