// The recipe window on a real device under Wine with the sample sheet: a learned skill with its
// recipes, the chosen recipe's materials with the herb the bag is short of marked red and the
// make button off; then the progress panel of a running action with its gauge. Both frames are
// kept as BMPs under artefacts/ beside the test program (the paths are printed) and checked at a
// few pixels.
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/Windows/TargetAction/RecipePanel.h"
#include "Client/UI/Windows/TargetAction/RecipeProgressPanel.h"
#include "Client/UI/Windows/TargetAction/RecipeWindow.h"
#include "../../UIDeviceTestSupport.h"
#include "../MenuTestSupport.h"
#include "../SkillSlots/SkillSlotTestSupport.h"
#include "RecipeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;
using namespace recipetest;

constexpr int32_t kHerb = 107;
constexpr int32_t kPotion = 106;
constexpr int32_t kSkill = 501;
constexpr int32_t kCategory = 7;

class RecipeWindowDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadTestTable(1, 300, {}));
        ASSERT_TRUE(LoadTestTable(3, 1300, {906}));
        S_RECIPE_TABLES t;
        t.modes = {{kSkill, kCategory, 1}};
        t.recipes = {{9001, kCategory, 1, {{kHerb, 2}}}, {9002, kCategory, 1, {{kHerb, 20}, {kPotion, 1}}}};
        t.skills = {{kSkill, u"Herbalism"}};
        // Item icons 7 (herb, a green gem) and 6 (potion, a pink gem).
        t.items = {{kHerb, 7, u"Herb"}, {kPotion, 6, u"Potion"}, {9001, 6, u"Potion"}, {9002, 6, u"Potion"}};
        ASSERT_TRUE(LoadRecipeTables(t));
        AddSkillRecords(t, source.book);
        source.bag = {{kHerb, 15}, {kPotion, 3}};
        controller.learned = {kSkill};
        controller.allowed = {{kCategory, 1}};
        controller.levels = {{{kCategory, 1}, 1}};
        m_pPrevSource = SetTargetActionSource(&source);
        m_pPrevNeighbours = SetSkillSlotNeighbours(&neighbours);
        UIDeviceTestBase::SetUp();
    }
    void TearDown() override
    {
        if (window != nullptr) {
            g_UIControllerManager.GetRegistry().RemoveControl(window->GetProgressPanel());
            g_UIControllerManager.GetRegistry().RemoveControl(window);
        }
        UIDeviceTestBase::TearDown();
        SetSkillSlotNeighbours(m_pPrevNeighbours);
        SetTargetActionSource(m_pPrevSource);
        g_DataTableRegistry.Unload();
    }
    std::vector<uint32_t> Draw()
    {
        Frame();
        Frame();
        return ReadBackBuffer();
    }
    std::wstring Keep(const std::vector<uint32_t>& px, const wchar_t* name)
    {
        std::error_code ec;
        std::filesystem::create_directories(testing_support::ProgramFolder() + L"artefacts", ec);
        return SaveBmp(px, (std::wstring(L"artefacts\\") + name).c_str());
    }
    static int CountIn(const std::vector<uint32_t>& px, const CUIElement* e, const std::function<bool(S_RGB)>& test)
    {
        const CUIPoint p = e->GetScreenPosition();
        int n = 0;
        for (int y = int(p.y); y < int(p.y + e->GetSize().y); ++y)
            for (int x = int(p.x); x < int(p.x + e->GetSize().x); ++x)
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && test(At(px, x, y)))
                    ++n;
        return n;
    }

    CFakeRecipeSource source;
    skilltest::CRecordingNeighbours neighbours;
    CFakeRecipeController controller;
    CRecipeWindow* window = nullptr;

private:
    ITargetActionSource* m_pPrevSource = nullptr;
    ISkillSlotNeighbours* m_pPrevNeighbours = nullptr;
};

} // namespace

TEST_F(RecipeWindowDeviceTest, DrawsTheRecipesTheShortHerbAndTheProgressPanel)
{
    window = new CRecipeWindow(kTaskClassWindow, 0x7A32);
    manager.AddChild(window);
    window->Build();
    window->BindTo(controller);
    window->SetPosition(CUIPoint(20, 20));
    window->Show();
    controller.Notify(0x030001, 0);
    CRecipePanel& panel = *window->GetRecipePanel();
    ASSERT_TRUE(panel.IsVisible());
    panel.GetRecipeList()->Select(1, true);
    ASSERT_EQ(9002, window->GetSelectedRecipe());

    const std::vector<uint32_t> px = Draw();
    std::printf("recipe window frame saved to %ls\n", Keep(px, L"recipe_window.bmp").c_str());
    CRecipeItemCell* herb = panel.GetMaterialCell(0);
    CRecipeItemCell* potion = panel.GetMaterialCell(1);
    ASSERT_NE(nullptr, herb);
    ASSERT_NE(nullptr, potion);
    EXPECT_EQ(kHerb, herb->GetItemId());
    EXPECT_TRUE(herb->IsMarkedShort());
    EXPECT_FALSE(potion->IsMarkedShort());
    EXPECT_TRUE(panel.GetMakeButton()->GetStateWord() & UI_WORD_DISABLED);
    // The short herb's gem is drawn under the red mark: red-dominant pixels, and no plain green;
    // the potion's pink gem is drawn as it is.
    auto red = [](S_RGB c) { return c.r > 150 && c.g < 110 && c.b < 110; };
    auto green = [](S_RGB c) { return c.g > 180 && c.r < 150 && c.b < 100; };
    auto pink = [](S_RGB c) { return c.r > 180 && c.b > 150 && c.g < 120; };
    EXPECT_GT(CountIn(px, herb->GetButton(), red), 100);
    EXPECT_EQ(0, CountIn(px, herb->GetButton(), green));
    EXPECT_GT(CountIn(px, potion->GetButton(), pink), 100);
    // Both recipes show the potion's icon.
    EXPECT_GT(CountIn(px, panel.GetRecipeCell(0)->GetButton(), pink), 100);
    EXPECT_GT(CountIn(px, panel.GetRecipeCell(1)->GetButton(), pink), 100);

    // A running action: the progress panel with the item, its name and a gauge at 40 %.
    controller.OnCommand(S_TASK_MESSAGE(kTaskTargetAction, TASK_KIND_DATA, 0x60003, 0, 0, 0, 0, 0, 0, 1));
    source.total = 100;
    source.progress = 40.0f;
    source.count = 2;
    controller.OnCommand(S_TASK_MESSAGE(kTaskTargetAction, TASK_KIND_DATA, 0x60005));
    CRecipeProgressPanel& progress = *window->GetProgressPanel();
    ASSERT_TRUE(progress.IsVisible());
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"all busy"}));
    const std::vector<uint32_t> running = Draw();
    std::printf("recipe progress frame saved to %ls\n", Keep(running, L"recipe_progress.bmp").c_str());
    EXPECT_GT(CountIn(running, progress.GetIcon(), pink), 100);
    // The gauge's bar: green over its left part only.
    const CUIGauge* gauge = progress.GetGauge();
    auto bar = [](S_RGB c) { return c.g > 120 && c.g > c.r + 40 && c.g > c.b + 30; };
    const CUIPoint g = gauge->GetScreenPosition();
    const int y = int(g.y + gauge->GetSize().y / 2);
    EXPECT_TRUE(bar(At(running, int(g.x + gauge->GetSize().x * 0.2f), y)));
    EXPECT_FALSE(bar(At(running, int(g.x + gauge->GetSize().x * 0.8f), y)));
}

}  // namespace CALYXO_TEST_FILE
