// The scroll bar when one of its parts cannot be allocated: Create answers false, the parts made
// before stay its children and go with it, and a list view whose bar fails fails in turn.
#include "Client/UI/Controls/UIScrollBar.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UIListView.h"
#include "FailingNew.h"
#include "../UIElementTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

class UIScrollBarAllocationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUIServices(&services);
        CUIElement::ResetGlobals();
        // The cases tell the parts apart by their size.
        ASSERT_NE(sizeof(CUIScrollTrack), sizeof(CUIArrowButton));
    }
    void TearDown() override
    {
        failingnew::Stop();
        CUIElement::ResetGlobals();
        SetUIServices(nullptr);
    }

    CTestServices services;
};

} // namespace

TEST_F(UIScrollBarAllocationTest, CreateFailsWhenAPartCannotBeMadeAndKeepsThePartsMadeBefore)
{
    const struct {
        const char* why;
        size_t size;
        int nth;
        int made;   // track, up arrow, down arrow in that order
    } cases[] = {
        {"the track", sizeof(CUIScrollTrack), 1, 0},
        {"the up arrow", sizeof(CUIArrowButton), 1, 1},
        {"the down arrow", sizeof(CUIArrowButton), 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto* bar = new CUIScrollBar();
        failingnew::FailNth(c.size, c.nth);
        EXPECT_FALSE(bar->Create());
        failingnew::Stop();
        const CTaskNode* parts[] = {bar->GetTrack(), bar->GetUpArrow(), bar->GetDownArrow()};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            if (i < c.made) {
                ASSERT_NE(nullptr, parts[i]);
                EXPECT_EQ(bar, parts[i]->GetParent());
            } else {
                EXPECT_EQ(nullptr, parts[i]);
            }
        }
        EXPECT_EQ(c.made, bar->GetChildCount());
        EXPECT_EQ(c.made, failingnew::CountLive());
        bar->Destroy();
        EXPECT_EQ(0, failingnew::CountLive()) << "the parts made go with the bar";
    }
}

TEST_F(UIScrollBarAllocationTest, AListViewWhoseScrollBarFailsFailsAndKeepsNothingOfIt)
{
    auto* list = new CUIListView();
    failingnew::FailNth(sizeof(CUIArrowButton), 1);
    EXPECT_FALSE(list->Create());
    failingnew::Stop();
    EXPECT_EQ(nullptr, list->GetScrollBar());
    EXPECT_EQ(0, list->GetChildCount());
    EXPECT_EQ(0, failingnew::CountLive()) << "the bar and its track were freed";
    list->Destroy();
}

}  // namespace CALYXO_TEST_FILE
