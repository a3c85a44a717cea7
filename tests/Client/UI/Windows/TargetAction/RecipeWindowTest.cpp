// The recipe window built by the test and bound to a controller whose checks answer from the
// test's sets: the skills a mode lists and the texts when none does, the recipes of a skill and
// of all skills, the materials counted from the bag against count x quantity, the results the
// controller hands on, and the progress panel with the bag locked while an action runs.
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UIGauge.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/Lists/UITextList.h"
#include "Client/UI/Windows/TargetAction/RecipePanel.h"
#include "Client/UI/Windows/TargetAction/RecipeProgressPanel.h"
#include "Client/UI/Windows/TargetAction/RecipeWindow.h"
#include "../../UIManagerTestSupport.h"
#include "../SkillSlots/SkillSlotTestSupport.h"
#include "RecipeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace recipetest;

// Further windows made by the tests take ids above this one, from + 1 to + 5 and + 20, so they do
// not collide with the fixture's window.
constexpr int32_t kWindowId = 0x7A31;
constexpr int32_t kHerb = 107;
constexpr int32_t kPotion = 106;
constexpr int32_t kSkillA = 501;
constexpr int32_t kSkillB = 502;
constexpr int32_t kCategoryA = 7;
constexpr int32_t kCategoryB = 8;

// The element's own disabled flag (IsDisabled also counts a hidden parent or an open box).
bool Off(const CUIElement* e)
{
    return (e->GetStateWord() & UI_WORD_DISABLED) != 0;
}

// Skill A (learned, allowed) makes recipes 9001-9003 of category 7; skill B (not learned) makes
// 9101 of category 8.
S_RECIPE_TABLES DefaultTables()
{
    S_RECIPE_TABLES t;
    // Both skills have a row for mode 1, so what separates them is whether the controller reports
    // them as learned.
    t.modes = {{kSkillA, kCategoryA, 1}, {kSkillB, kCategoryB, 1}};
    // Recipe 9003 is the one of level 2, which lets a test take it away by removing a single level
    // value. 9002 needs two materials, the others one.
    t.recipes = {{9001, kCategoryA, 1, {{kHerb, 2}}},
                 {9002, kCategoryA, 1, {{kHerb, 20}, {kPotion, 1}}},
                 {9003, kCategoryA, 2, {{kPotion, 3}}},
                 {9101, kCategoryB, 1, {{kHerb, 1}}}};
    t.skills = {{kSkillA, u"Herbalism"}, {kSkillB, u"Brewing"}};
    // Recipe 9001 has an item row under its own id; the progress panel's name, "Potion", comes
    // from it.
    t.items = {{kHerb, 7, u"Herb"}, {kPotion, 6, u"Potion"}, {9001, 6, u"Potion"}};
    return t;
}

// A window bound to a controller whose checks read plain sets and maps. Tests act through the
// window, the controller's notifications or task messages, and then compare the panels with the
// controller's records.
class RecipeWindowTest : public UIManagerFixture {
protected:
    void SetUp() override
    {
        UIManagerFixture::SetUp();
        ASSERT_TRUE(LoadTestTable(3, 1300, {906}));
        SetUIServices(&messages);
        m_pPrevSource = SetTargetActionSource(&source);
        m_pPrevNeighbours = SetSkillSlotNeighbours(&neighbours);
        // The tables must be loaded before the window opens, since skills, recipes and item names
        // are all looked up in them.
        Load(DefaultTables());
        controller.SubscribeEvents();
        controller.learned = {kSkillA};
        // Both categories are allowed, so skill B is kept out purely by not being learned.
        controller.allowed = {{kCategoryA, 1}, {kCategoryB, 1}};
        controller.levels = {{{kCategoryA, 1}, 3}, {{kCategoryA, 2}, 3}, {{kCategoryB, 1}, 3}};
        g_RootTask.Register(&controller);
        window = new CRecipeWindow(kTaskClassWindow, kWindowId);
        manager.AddChild(window);
        window->Build();
        window->BindTo(controller);
        window->Show();
    }
    void TearDown() override
    {
        // Binding entered the window and its progress panel in the global registry. They are
        // removed while the window pointer is still good, before the base fixture is torn down.
        g_UIControllerManager.GetRegistry().RemoveControl(window->GetProgressPanel());
        g_UIControllerManager.GetRegistry().RemoveControl(window);
        g_RootTask.Unregister(&controller);
        g_EventBus.Clear();
        SetSkillSlotNeighbours(m_pPrevNeighbours);
        SetTargetActionSource(m_pPrevSource);
        g_DataTableRegistry.Unload();
        UIManagerFixture::TearDown();
    }
    void Load(const S_RECIPE_TABLES& tables)
    {
        ASSERT_TRUE(LoadRecipeTables(tables));
        // The book's records refer to rows of the loaded tables, so after a reload the old ones
        // are dropped and new ones are made from the new rows.
        source.book.ClearRecords();
        AddSkillRecords(tables, source.book);
    }
    CRecipePanel& Panel() const { return *window->GetRecipePanel(); }
    // Gives the recipe ids in the controller's own order, so comparing with a list checks the
    // order as well as the content.
    std::vector<int32_t> Recipes() const
    {
        std::vector<int32_t> ids;
        for (const CController50005::S_ACTION_RECORD& r : controller.GetRecords())
            ids.push_back(r.nKey);
        return ids;
    }
    bool MakeDisabled() const { return Off(Panel().GetMakeButton()); }
    // The value is set on the control itself, and the window reacts as it does to a change by the
    // player.
    void SetQuantity(int32_t q) { Panel().GetQuantity()->SetValue(q); }
    // The last word carries the result of a reply, with 1 for success; commands that have no
    // result leave it at 0.
    void Command(int32_t subId, int32_t word6 = 0)
    {
        controller.OnCommand(S_TASK_MESSAGE(kTaskTargetAction, TASK_KIND_DATA, subId, 0, 0, 0, 0, 0, 0, word6));
    }

    skilltest::CRecordingServices messages;
    CFakeRecipeSource source;
    skilltest::CRecordingNeighbours neighbours;
    CFakeRecipeController controller;
    CRecipeWindow* window = nullptr;

private:
    ITargetActionSource* m_pPrevSource = nullptr;
    ISkillSlotNeighbours* m_pPrevNeighbours = nullptr;
};

TEST_F(RecipeWindowTest, OpenListsTheLearnedAllowedSkillsAfterTheAllEntry)
{
    // The argument is the mode, which also becomes the controller's target kind key; a return of 1
    // means that at least one skill was listed.
    ASSERT_EQ(1, window->Open(1));
    EXPECT_EQ(1, controller.GetTargetKindKey());
    ASSERT_EQ(1u, controller.GetSkillList().size());
    EXPECT_EQ(kSkillA, controller.GetSkillList()[0].nSkillId);
    EXPECT_EQ(kCategoryA, controller.GetSkillList()[0].nRowKey);
    CUIComboBox& choice = *Panel().GetSkillChoice();
    // Two rows for one listed skill, because row 0 is the entry for all skills and the skills
    // follow from row 1.
    ASSERT_EQ(2, choice.GetList()->GetItemCount());
    EXPECT_STREQ(L"t3:907", choice.GetList()->GetRowText(0));
    EXPECT_STREQ(L"Herbalism", choice.GetList()->GetRowText(1));
    EXPECT_EQ(0, choice.GetSelectedEntryId());
    // Entry 0 lists the recipes of every listed skill whose level check passes.
    EXPECT_EQ((std::vector<int32_t>{9001, 9002, 9003}), Recipes());
    EXPECT_EQ(9001, window->GetSelectedRecipe());
    EXPECT_EQ(9001, controller.GetSelectedRecordKey());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(RecipeWindowTest, OpenWithoutAQualifyingSkillShowsItsTextOrNone)
{
    // A learned skill that is not allowed leads to text 1041, as does a mode without rows, and an
    // allowed skill that is not learned leads to 909. In the last case 601 is learned but refused
    // and 602 is allowed but not learned, and then no text is shown.
    const struct {
        const char* name;
        std::vector<S_MODE_ROW> modes;
        std::set<int32_t> learned;
        std::map<int32_t, int32_t> allowed;
        const wchar_t* text;   // null: no message
    } cases[] = {
        {"all learned but refused", {{601, 11, 1}, {602, 12, 1}}, {601, 602}, {}, L"t3:1041"},
        {"no row of the mode", {{601, 11, 2}}, {601}, {{11, 1}}, L"t3:1041"},
        {"allowed but not learned", {{601, 11, 1}, {602, 12, 1}}, {}, {{11, 1}}, L"t3:909"},
        {"rows of both kinds", {{601, 11, 1}, {602, 12, 1}}, {601}, {{12, 1}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S_RECIPE_TABLES t = DefaultTables();
        t.modes = c.modes;
        Load(t);
        controller.learned = c.learned;
        controller.allowed = c.allowed;
        // Cleared in each pass because the same services object collects the messages of every
        // case.
        messages.messages.clear();
        EXPECT_EQ(0, window->Open(1));
        EXPECT_TRUE(controller.GetSkillList().empty());
        if (c.text == nullptr) {
            EXPECT_TRUE(messages.messages.empty());
        } else {
            ASSERT_EQ(1u, messages.messages.size());
            EXPECT_EQ(c.text, messages.messages[0].first);
            EXPECT_EQ(3, messages.messages[0].second);
        }
    }
}

TEST_F(RecipeWindowTest, ASkillNameLongerThanTheEntryIsCut)
{
    S_RECIPE_TABLES t = DefaultTables();
    t.skills[0].name = std::u16string(100, u'x');
    Load(t);
    ASSERT_EQ(1, window->Open(1));
    // Row 1 is the skill, after the entry for all skills. Its 100 characters are cut to
    // kSkillNameUnits.
    const std::wstring name = Panel().GetSkillChoice()->GetList()->GetRowText(1);
    EXPECT_EQ(std::wstring(CRecipePanel::kSkillNameUnits, L'x'), name);
}

TEST_F(RecipeWindowTest, ARecipeReachedThroughTwoPairsOfOneSkillAppearsOnce)
{
    S_RECIPE_TABLES t = DefaultTables();
    t.modes = {{kSkillA, kCategoryA, 1}, {kSkillA, kCategoryA, 1}};
    // The same recipe id in two rows of the category, too.
    t.recipes.push_back({9001, kCategoryA, 1, {{kPotion, 1}}});
    Load(t);
    ASSERT_EQ(1, window->Open(1));
    // The skill list keeps both identical pairs; duplicates are dropped when the recipes are
    // collected.
    ASSERT_EQ(2u, controller.GetSkillList().size());
    window->RebuildRecipes(kSkillA, 1);
    EXPECT_EQ((std::vector<int32_t>{9001, 9002, 9003}), Recipes());
    EXPECT_EQ(3, Panel().GetRecipeList()->GetEntryCount());
    // Skill 0 stands for all listed skills, so this goes through both pairs again and must still
    // list each recipe once.
    window->RebuildRecipes(0, 1);
    EXPECT_EQ((std::vector<int32_t>{9001, 9002, 9003}), Recipes());
}

TEST_F(RecipeWindowTest, RecipesNeedTheirSkillLevelAndRecordTheirRow)
{
    // Without this entry the level check for category 7, level 2 answers 0, and recipe 9003 drops
    // out while the two of level 1 remain.
    controller.levels.erase({kCategoryA, 2});
    ASSERT_EQ(1, window->Open(1));
    window->RebuildRecipes(kSkillA, 1);
    EXPECT_EQ((std::vector<int32_t>{9001, 9002}), Recipes());
    const CController50005::S_ACTION_RECORD* r = controller.FindRecordExact(9002);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(1, r->nId);             // the table's second row
    // This is the row's column 1, which the table loader fills with the recipe id plus one (9002 +
    // 1); it has nothing to do with recipe 9003.
    EXPECT_EQ(9003, r->nValue1);
    EXPECT_EQ(kHerb, r->anMaterialIds[0]);
    EXPECT_EQ(20, r->anMaterialCounts[0]);
    EXPECT_EQ(kPotion, r->anMaterialIds[1]);
    EXPECT_EQ(1, r->anMaterialCounts[1]);
    // Material places that the recipe does not use read as 0.
    EXPECT_EQ(0, r->anMaterialIds[2]);
    EXPECT_EQ(kCategoryA, r->nRowKey);
    EXPECT_EQ(1, r->nLevel);
    EXPECT_EQ(28, r->nValue28);
    // A skill with no recipe: empty materials and the make button off.
    window->RebuildRecipes(kSkillB, 1);
    // The table does hold recipe 9101 for skill B's category, but B is not in the list that Open
    // built, so nothing is found for it.
    EXPECT_TRUE(Recipes().empty());
    // With no recipe chosen the material list is still filled up to its full number of cells.
    EXPECT_EQ(CRecipePanel::kMaterialCells, Panel().GetMaterialList()->GetEntryCount());
    EXPECT_EQ(0, window->GetSelectedRecipe());
    EXPECT_TRUE(MakeDisabled());
}

// need = count x quantity in 64 bits, taken as 9999 when it is 0 or above 9999; a negative
// quantity counts as 0.
TEST_F(RecipeWindowTest, MaterialsFallShortAgainstCountTimesQuantityCappedAt9999)
{
    const struct {
        int32_t count;
        int32_t quantity;
        int32_t have;
        bool isShort;
    } cases[] = {
        {2, 0, 5000, true},               // quantity 0 needs 9999
        {3000, 4, 9999, false},           // 12000 is held at 9999
        {3000, 4, 9998, true},
        {20, 1, 20, false},
        {20, 1, 19, true},
        {2, 1073741824, 0, true},         // 2^31 would wrap to a negative need in 32 bits
        {3, 1431655766, 5, true},         // would wrap to 2 in 32 bits
        {1, -3, 100, true},               // a negative quantity makes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " x " << c.quantity << ", have " << c.have);
        S_RECIPE_TABLES t = DefaultTables();
        // One recipe with one material, so the count of missing materials can be just 0 or 1 and
        // decides the make button by itself.
        t.recipes = {{9001, kCategoryA, 1, {{kHerb, c.count}}}};
        Load(t);
        source.bag = {{kHerb, c.have}};
        ASSERT_EQ(1, window->Open(1));
        // Set after Open, which has by then selected the recipe. For 3000 x 4 the need is 12000,
        // held at 9999, so having 9999 is enough and 9998 is not.
        SetQuantity(c.quantity);
        window->UpdateMaterials(9001);
        EXPECT_EQ(c.isShort ? 1 : 0, window->m_nMissing);
        EXPECT_EQ(c.isShort, MakeDisabled());
        auto* cell = Panel().GetMaterialCell(0);
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(kHerb, cell->GetItemId());
        EXPECT_EQ(c.isShort, cell->IsMarkedShort());
        // A negative quantity is read back as 0, which in turn needs 9999; that is why 100 herbs
        // are too few for -3.
        EXPECT_EQ(c.quantity < 0 ? 0 : c.quantity, window->GetQuantity());
    }
}

TEST_F(RecipeWindowTest, QuantityZeroMakesEveryMaterialShort)
{
    // 5000 of each is plenty for a quantity of 1, which needs 20 herbs and 1 potion, but falls
    // below the 9999 that quantity 0 asks for.
    source.bag = {{kHerb, 5000}, {kPotion, 5000}};
    ASSERT_EQ(1, window->Open(1));
    window->RebuildRecipes(kSkillA, 1);
    Panel().GetRecipeList()->Select(1, true);
    ASSERT_EQ(9002, window->GetSelectedRecipe());
    SetQuantity(0);
    ASSERT_EQ(2, Panel().GetMaterialList()->GetEntryCount());
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(Panel().GetMaterialCell(k)->IsMarkedShort()) << k;
    EXPECT_TRUE(MakeDisabled());
    SetQuantity(1);
    EXPECT_FALSE(MakeDisabled());
    // The window passes the quantity on to the controller as its window value, the number a start
    // request carries.
    EXPECT_EQ(1, controller.GetWindowValue());
    controller.blocked = {9002};
    // Changing the set tells nobody, so the materials are worked out again by hand. The bag still
    // holds enough; the button goes off because the recipe is blocked.
    window->UpdateMaterials(9002);
    EXPECT_TRUE(MakeDisabled());
}

TEST_F(RecipeWindowTest, KeepZeroKeepsTheSelectionAndTheShownQuantityKeepOneStartsOver)
{
    source.bag = {{kHerb, 100}, {kPotion, 100}};
    ASSERT_EQ(1, window->Open(1));
    // Index 2 is recipe 9003. At quantity 5 it needs 15 potions, well within the 100 in the bag.
    Panel().GetRecipeList()->Select(2, true);
    SetQuantity(5);
    EXPECT_EQ(5, window->m_nQuantity);

    // The second argument decides between keeping and starting over: 0 holds the selected index
    // and the quantity, 1 goes back to the first recipe.
    window->RebuildRecipes(0, 0);
    EXPECT_EQ(2, Panel().GetRecipeList()->GetSelectedIndex());
    EXPECT_EQ(9003, window->GetSelectedRecipe());
    EXPECT_EQ(5, window->GetQuantity());

    window->RebuildRecipes(0, 1);
    EXPECT_EQ(0, Panel().GetRecipeList()->GetSelectedIndex());
    EXPECT_EQ(9001, controller.GetSelectedRecordKey());
}

TEST_F(RecipeWindowTest, ResultsOpenABoxExcept5605AndOnly5610And5612KeepTheWindow)
{
    const struct {
        int32_t code;
        size_t boxes;
        int result;
        size_t errors;
    } cases[] = {{5605, 0, 0, 1}, {5610, 1, 1, 0}, {5612, 1, 1, 0}, {5601, 1, 0, 0}, {0, 1, 0, 0}};
    int32_t id = kWindowId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A new window for each code, so that the boxes counted belong to that code alone.
        CRecipeWindow* w = new CRecipeWindow(kTaskClassWindow, ++id);
        manager.AddChild(w);
        w->Build();
        w->Show();
        messages.messages.clear();
        EXPECT_EQ(c.result, w->ShowResult(c.code));
        EXPECT_EQ(c.boxes, MessageBoxesOf(w).size());
        EXPECT_EQ(c.errors, messages.messages.size());
    }
}

TEST_F(RecipeWindowTest, TheControllersFailureKeepsTheRecipePanelFor5610AndClosesItOtherwise)
{
    for (int32_t code : {5610, 5601}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(1, window->Open(1));
        window->ShowRecipePanel();
        // Disabled beforehand, so that finding the panel enabled afterwards shows that the failure
        // released it, whether or not it stayed open.
        window->SetRecipePanelDisabled(1);
        source.state = code;
        g_EventBus.Fire(kEventCategory37Cleared, 0);
        EXPECT_EQ(code == 5610, Panel().IsVisible());
        EXPECT_FALSE(Off(&Panel()));
    }
}

TEST_F(RecipeWindowTest, StartAndEndOfAnActionLockAndReleaseTheBag)
{
    source.bag = {{kHerb, 100}};
    // This notification opens the window the way the program does: the panel appears and the first
    // recipe is selected, which the start needs.
    controller.Notify(0x030001, 0);
    ASSERT_TRUE(Panel().IsVisible());
    ASSERT_EQ(9001, controller.GetSelectedRecordKey());
    Command(0x60003, 1);   // the start request's reply: success
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"all busy"}));
    CRecipeProgressPanel& progress = *window->GetProgressPanel();
    EXPECT_TRUE(progress.IsVisible());
    EXPECT_TRUE(Off(&Panel()));
    // Until the first step arrives the gauge stands full at 100 of 100.
    EXPECT_EQ(100.0f, progress.GetGauge()->GetMaximum());
    EXPECT_EQ(100.0f, progress.GetGauge()->GetValue());
    EXPECT_STREQ(L"Potion", progress.GetNameLabel()->GetText());
    EXPECT_TRUE(progress.GetIcon()->IsVisible());

    // Changing the source has no effect by itself; the panel picks up the total, progress and
    // count when command 0x60005 comes in.
    source.total = 40;
    source.progress = 10.5f;
    source.count = 3;
    Command(0x60005);      // a step of the running state
    EXPECT_EQ(40.0f, progress.GetGauge()->GetMaximum());
    EXPECT_EQ(10.5f, progress.GetGauge()->GetValue());
    EXPECT_STREQ(L"t3:906 3", progress.GetCountLabel()->GetText());
    // 0x03000A is the progress panel's own binding; notifying it sets the gauge's maximum back
    // from 40 to 100.
    controller.Notify(0x03000A, 0);
    EXPECT_EQ(100.0f, progress.GetGauge()->GetMaximum());

    source.running = 0;
    Command(0x60007);      // the state set without a running timer ends the action
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"all busy", "all free"}));
    EXPECT_FALSE(progress.IsVisible());
    // The recipe panel was disabled but not hidden during the run, so releasing it is enough to
    // make it usable again.
    EXPECT_FALSE(Off(&Panel()));
    EXPECT_TRUE(Panel().IsVisible());
}

TEST_F(RecipeWindowTest, StoppingDisablesOnlyTheStopButtonAndTheWindowTakesInputAfterTheRun)
{
    source.bag = {{kHerb, 100}};
    controller.Notify(0x030001, 0);
    ASSERT_EQ(9001, controller.GetSelectedRecordKey());
    Command(0x60003, 1);   // the start request's reply: success
    CUITextButton* stop = window->GetProgressPanel()->GetProgressButton();
    ASSERT_NE(nullptr, stop);
    ASSERT_FALSE(Off(stop));

    // The stop button's click, with the entry the window gave it.
    controller.OnBoundControl(stop->GetNotifyBinding(UI_BUTTON_NOTIFY_CLICK));
    EXPECT_TRUE(Off(stop));
    // Just the button is switched off. A disabled window would still refuse input once the run is
    // over.
    EXPECT_FALSE(Off(window));

    Command(0x60004, 1);   // the stop request's reply: the run ends
    EXPECT_FALSE(Off(window));
    EXPECT_FALSE(Off(&Panel()));
    // The stop button is enabled again too, ready for the next run.
    EXPECT_FALSE(Off(stop));
}

TEST_F(RecipeWindowTest, BindingStartsNothingAndShowsNoResult)
{
    CRecipeWindow* other = new CRecipeWindow(kTaskClassWindow, kWindowId + 20);
    manager.AddChild(other);
    other->Build();
    other->Show();
    // Cleared after the window is built and shown, so that what is counted below comes from the
    // binding.
    messages.messages.clear();
    // With the controller in the hub's table, as the program has it.
    CUIController* old = g_UIControllerManager.ReplaceController(CController50005::kControllerId, &controller);
    ASSERT_NE(nullptr, old);
    other->BindTo(controller);
    // The old controller goes back at once, because the one put in its place is a member of the
    // fixture and will be destroyed with it.
    g_UIControllerManager.ReplaceController(CController50005::kControllerId, old);
    EXPECT_TRUE(neighbours.calls.empty());
    EXPECT_TRUE(MessageBoxesOf(other).empty());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_FALSE(other->GetProgressPanel()->IsVisible());
    ASSERT_NE(nullptr, g_UIControllerManager.GetRegistry().Find(0x03000A));
    // The fixture's own progress panel is already registered under this binding, so the new one is
    // expected at the end of the list.
    EXPECT_EQ(other->GetProgressPanel(), g_UIControllerManager.GetRegistry().Find(0x03000A)->back().pControl);
    // TearDown removes the fixture's window alone, so this second pair is taken out of the
    // registry here.
    g_UIControllerManager.GetRegistry().RemoveControl(other->GetProgressPanel());
    g_UIControllerManager.GetRegistry().RemoveControl(other);
}

TEST_F(RecipeWindowTest, TheWindowIsLeftAloneWhileBusy)
{
    // While this is set, the opening notification does nothing at all: no panel is shown and no
    // skills are collected.
    window->m_nBusy = 1;
    controller.Notify(0x030001, 0);
    EXPECT_FALSE(Panel().IsVisible());
    EXPECT_TRUE(controller.GetSkillList().empty());
    window->m_nBusy = 0;
    controller.Notify(0x030001, 0);
    EXPECT_TRUE(Panel().IsVisible());
    // Close hides the panel and ends a run.
    controller.Notify(0x030003, 0);
    EXPECT_FALSE(Panel().IsVisible());
    // Closing frees the bag even though no action had been started, hence no "all busy" before it.
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"all free"}));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
