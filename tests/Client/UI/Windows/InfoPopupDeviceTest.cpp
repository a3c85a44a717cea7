// Server prompts on a real window and device under Wine: the hub that the game's window links
// build into the UI manager, hidden when the main menu closes as every world entry asks, still
// puts the next prompt on screen, and a real click on its button answers it. Each prompt's frame
// is kept as a BMP beside the test program (the paths are printed) and checked at its pixels.
#include "Client/Base/EventBus.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Windows/GameWindowLinks.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupSource.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupWindow.h"
#include "MenuTestSupport.h"
#include "../UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace uidevice;

class CPromptSource : public IInfoPopupSource {
public:
    const wchar_t* GetPromptText() override { return prompt.c_str(); }
    const wchar_t* GetChoiceString() override { return hasChoices ? choices.c_str() : nullptr; }
    bool IsNoticeQueueActive() override { return true; }
    void AdvanceNoticeQueue() override { ++advances; }

    std::wstring prompt = L"The harbour master waves you over.";
    std::wstring choices;
    bool hasChoices = false;
    int advances = 0;
};

class InfoPopupDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        UIDeviceTestBase::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(LoadTestTable(1, 1500, {}));
        ASSERT_TRUE(LoadTestTable(3, 1500, {}));
        previousSource = SetInfoPopupSource(&source);
        // The UI again with the game's links: the hub is the program's own static window.
        SetUIManagerLinks(&gameLinks);
        manager.BuildUI();
        hub = dynamic_cast<CInfoPopupWindow*>(manager.GetInfoPopup());
        ASSERT_NE(nullptr, hub);
        Frames(2);
    }
    void TearDown() override
    {
        SetInfoPopupSource(previousSource);
        g_EventBus.Clear();
        UnloadTextTable1();
        UnloadTextTable3();
        UIDeviceTestBase::TearDown();
    }
    std::vector<uint32_t> Shot(const wchar_t* name)
    {
        Frames(3);
        std::vector<uint32_t> px = ReadBackBuffer();
        const std::wstring path = SaveBmp(px, name);
        std::printf("prompt frame saved to %ls\n", path.c_str());
        return px;
    }
    // The share of an element's pixels that differ from the clear colour.
    static double DrawnShare(const std::vector<uint32_t>& px, const CUIElement* e)
    {
        const CUIPoint p = e->GetScreenPosition();
        const CUIPoint s = e->GetSize();
        int drawn = 0, all = 0;
        for (int y = int(p.y) + 1; y < int(p.y + s.y) - 1; ++y)
            for (int x = int(p.x) + 1; x < int(p.x + s.x) - 1; ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                    continue;
                const S_RGB c = At(px, x, y);
                ++all;
                drawn += (c.r != 0x30 || c.g != 0x30 || c.b != 0x30) ? 1 : 0;
            }
        return all > 0 ? double(drawn) / all : 0.0;
    }

    CPromptSource source;
    IInfoPopupSource* previousSource = nullptr;
    CGameWindowLinks gameLinks;
    CInfoPopupWindow* hub = nullptr;
};

TEST_F(InfoPopupDeviceTest, APromptAfterTheMainMenuClosedIsDrawnAndItsButtonAnswersAClick)
{
    // What a world entry sends the UI manager when no HUD exists: the hub is hidden with it.
    manager.HandleMessage(S_TASK_MESSAGE(kTaskUIManager, TASK_KIND_DATA, UI_CMD_CLOSE_MAIN_MENU, 1));
    ASSERT_TRUE(hub->IsOwnHidden());

    g_EventBus.Fire(kEventPromptMessage, 0);
    auto* box = dynamic_cast<CUIMessageBox*>(hub->GetCurrentPrompt());
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(box->IsVisible()) << "the prompt is built but hidden with its hub";
    std::vector<uint32_t> px = Shot(L"prompt_plain.bmp");
    EXPECT_GT(DrawnShare(px, box), 0.9) << "the plain prompt's box is not drawn";
    CUITextButton* ok = box->GetButton(0);
    ASSERT_NE(nullptr, ok);
    EXPECT_GT(DrawnShare(px, ok), 0.9) << "the prompt's OK button is not drawn";

    // A real click on OK closes the box and lets the queue go on.
    ASSERT_EQ(RunXdotool(L"version"), 0) << "xdotool could not be run";
    for (int attempt = 0; attempt < 2 && hub->GetCurrentPrompt() != nullptr; ++attempt)
        ClickAt(ScreenPoint(ok, 0.5f * ok->GetSize().x, 0.5f * ok->GetSize().y));
    EXPECT_EQ(nullptr, hub->GetCurrentPrompt()) << "the click on OK did not answer the prompt";
    EXPECT_EQ(1, source.advances);

    // The choice box that comes next is drawn as well.
    source.prompt = L"Will you help unload the boat?";
    source.choices = L"Yes|Not now";
    source.hasChoices = true;
    g_EventBus.Fire(kEventPromptChoices, 0);
    box = dynamic_cast<CUIMessageBox*>(hub->GetCurrentPrompt());
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(2, box->GetButtonCount());
    px = Shot(L"prompt_choice.bmp");
    EXPECT_GT(DrawnShare(px, box->GetButton(0)), 0.9) << "the choice box's first button is not drawn";
    EXPECT_GT(DrawnShare(px, box->GetButton(1)), 0.9) << "the choice box's second button is not drawn";
}

} // namespace
