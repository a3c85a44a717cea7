// The popup host's build: the text popup, then the maker's windows in kind order; a window whose
// build step fails is destroyed and its kind stays empty, so showing that kind does nothing.
#include "Client/Base/GameClock.h"
#include "Client/UI/Lists/UITextList.h"
#include "Client/UI/UIPanel.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/UIPopupMaker.h"
#include "UIManagerTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

class CCountedPanel : public CUIPanel {
public:
    explicit CCountedPanel(int* pDestroyed) : m_pDestroyed(pDestroyed) {}
    ~CCountedPanel() override { ++*m_pDestroyed; }

private:
    int* m_pDestroyed;
};

// Makes a panel for every kind it is asked for; the build fails for the kinds listed.
class CRecordingMaker : public IUIPopupMaker {
public:
    CUIElement* CreatePopup(int kind) override
    {
        created.push_back(kind);
        return new CCountedPanel(&destroyed);
    }
    int BuildPopup(int kind, CUIElement* popup) override
    {
        built.push_back(kind);
        EXPECT_EQ(popup->GetParent(), nullptr) << "built before it joins the manager";
        for (int k : failing)
            if (k == kind)
                return 0;
        return 1;
    }
    std::vector<int> created, built, failing;
    int destroyed = 0;
};

class UIPopupHostTest : public UIManagerFixture {
protected:
    void SetUp() override
    {
        m_pPrevMaker = SetUIPopupMaker(&maker);
        maker.failing = {6};
        UIManagerFixture::SetUp();
    }
    void TearDown() override
    {
        UIManagerFixture::TearDown();
        SetUIPopupMaker(m_pPrevMaker);
    }
    CRecordingMaker maker;

private:
    IUIPopupMaker* m_pPrevMaker = nullptr;
};

} // namespace

TEST_F(UIPopupHostTest, BuildsTheMakersKindsInOrderAfterTheTextPopup)
{
    const std::vector<int> order = {3, 4, 5, 6, 7, 8, 9, 10, 12};
    EXPECT_EQ(maker.created, order);
    EXPECT_EQ(maker.built, order);
    ASSERT_NE(g_UIPopupHost.GetTextPopup(), nullptr);
    for (int kind : {3, 4, 5, 7, 8, 9, 10, 12}) {
        CUIElement* popup = g_UIPopupHost.GetPopup(kind);
        ASSERT_NE(popup, nullptr) << kind;
        EXPECT_EQ(popup->GetParent(), &manager) << kind;
        EXPECT_TRUE(popup->IsOwnHidden()) << kind;
    }
    // Each kind has a window of its own.
    EXPECT_NE(g_UIPopupHost.GetPopup(5), g_UIPopupHost.GetPopup(7));
    EXPECT_NE(g_UIPopupHost.GetPopup(10), g_UIPopupHost.GetPopup(12));
}

TEST_F(UIPopupHostTest, AFailedBuildLeavesItsKindEmptyAndShowingItDoesNothing)
{
    EXPECT_EQ(maker.destroyed, 1);
    EXPECT_EQ(g_UIPopupHost.GetPopup(6), nullptr);
    g_UIPopupHost.Show(5, CUIPoint(10, 10));
    ASSERT_TRUE(g_UIPopupHost.IsShown(5));
    EXPECT_EQ(g_UIPopupHost.Show(6, CUIPoint(20, 20)), 0);
    EXPECT_FALSE(g_UIPopupHost.IsShown(6));
    // Showing the empty kind still puts the popup shown before away.
    EXPECT_FALSE(g_UIPopupHost.IsShown(5));
}

TEST_F(UIPopupHostTest, ARowTooltipOfAListAtTheRightScreenEdgeStaysOnTheScreen)
{
    CUIElement* popup = g_UIPopupHost.GetPopup(3);
    ASSERT_NE(popup, nullptr);
    popup->SetSize(CUIPoint(100, 60));
    CUIPoint screenEnd;
    popup->GetAnchorPoint(2, &screenEnd);
    const float screenRight = screenEnd.GetPixelX();
    auto* list = new CUITextList();
    manager.AddChild(list);
    ASSERT_TRUE(list->Create());
    list->SetMargins(1, 0, 1, 0);
    list->SetPosition(CUIPoint(screenRight - 210.0f, 100));
    list->SetSize(CUIPoint(200, 100));
    for (int i = 0; i < 5; ++i)
        list->AddRow(100 + i, L"row");
    list->SetPopupKind(3);
    list->Show();
    Frame();
    g_afFrameDelta[0] = 1.0f;  // the pointer has rested long enough for the tooltip
    S_UI_INPUT_EVENT ev{};
    ev.uKind = uiinput::KIND_POSITION;
    CUIElement::DeliverMouseEvent(list, ev, CUIPoint(20, 2 * 19 + 5));
    g_afFrameDelta[0] = 0.0f;
    ASSERT_TRUE(g_UIPopupHost.IsShown(3));
    EXPECT_LE(popup->GetScreenPosition().GetPixelX() + 100.0f, screenRight);
}

TEST_F(UIManagerFixture, WithoutAPopupMakerOnlyTheTextPopupIsBuilt)
{
    EXPECT_NE(g_UIPopupHost.GetPopup(1), nullptr);
    for (int kind : {3, 4, 5, 6, 7, 8, 9, 10, 12})
        EXPECT_EQ(g_UIPopupHost.GetPopup(kind), nullptr) << kind;
}

}  // namespace CALYXO_TEST_FILE
