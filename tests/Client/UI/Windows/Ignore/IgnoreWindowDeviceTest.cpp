// The ignore window on a real device under Wine with the sample sheet: a fixture list of five
// ignored characters, one of kind 1 drawn in the second text colour, the second row selected.
// The frame is kept as a BMP under artefacts/ (the path is printed) and checked at a few pixels.
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/Windows/Ignore/IgnoreListPanel.h"
#include "Client/UI/Windows/Ignore/IgnoreWindow.h"
#include "../../PopupTextsSupport.h"
#include "../../UIDeviceTestSupport.h"
#include "IgnoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

class IgnoreWindowDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(popuptest::LoadTextsAsTable(3, {{798, u"Add"}}));
        m_pPrevSource = SetIgnoreControllerSource(&source);
        UIDeviceTestBase::SetUp();
    }
    void TearDown() override
    {
        UIDeviceTestBase::TearDown();
        SetIgnoreControllerSource(m_pPrevSource);
        UnloadTextTable3();
    }
    // Pixels of a row band of the list that pass the test.
    static int RowPixels(const std::vector<uint32_t>& px, const CUIListView* list, int row,
                         const std::function<bool(S_RGB)>& test)
    {
        const CUIPoint at = list->GetScreenPosition();
        const int top = int(at.y + list->RowTop(row));
        return CountPixels(px, int(at.x) + 4, top + 2, int(list->GetSize().x) - 24, int(list->GetRowHeight()) - 4, test);
    }

    CFakeIgnoreSource source;

private:
    IIgnoreControllerSource* m_pPrevSource = nullptr;
};

} // namespace

TEST_F(IgnoreWindowDeviceTest, RowsDrawTheNamesWithTheSecondKindInItsOwnColour)
{
    source.entries = {CFakeIgnoreSource::Entry(1, L"Tamsin"), CFakeIgnoreSource::Entry(2, L"Wanderer"),
                      CFakeIgnoreSource::Entry(3, L"Ulrike", 1), CFakeIgnoreSource::Entry(4, L"Vesna"),
                      CFakeIgnoreSource::Entry(5, L"Yorick")};
    auto* window = new CIgnoreWindow(kTaskClassWindow, 0x7B21);
    manager.AddChild(window);
    ASSERT_TRUE(window->Build());
    window->SetPosition(CUIPoint(40, 40));
    window->Show();
    window->Refresh();
    CUIListView* list = window->GetListPanel()->GetList();
    list->SetSelection(1, 0, false);
    Frame();
    Frame();
    if (m_pDevice->BeginScene(63, kClear, 1.0f, 0)) {
        manager.DrawTree();
        m_pDevice->EndScene();
    }
    const std::vector<uint32_t> px = ReadBackBuffer();
    const std::wstring path = SaveArtefact(px, L"ignore_window.bmp");
    std::printf("ignore window frame saved to %ls\n", path.c_str());
    ASSERT_EQ(5, list->GetItemCount());

    auto white = [](S_RGB c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    // Kind 1 in the list's second text colour (a pale orange), without white.
    auto orange = [](S_RGB c) { return c.r > 200 && c.g > 160 && c.g < 235 && c.b < 170; };
    for (int row : {0, 1, 3, 4})
        EXPECT_GT(RowPixels(px, list, row, white), 10) << row;
    EXPECT_GT(RowPixels(px, list, 2, orange), 10);
    EXPECT_EQ(0, RowPixels(px, list, 2, white));
    // Below the last row the list shows no text.
    EXPECT_EQ(0, RowPixels(px, list, 6, white));
    // The add button carries its caption; B and C are enabled with rows in the list.
    EXPECT_FALSE(window->GetListPanel()->GetButtonB()->IsDisabled());
    const CUIElement* add = window->GetListPanel()->GetAddButton();
    const CUIPoint at = add->GetScreenPosition();
    EXPECT_GT(CountPixels(px, int(at.x), int(at.y), int(add->GetSize().x), int(add->GetSize().y), white), 5);
}

}  // namespace CALYXO_TEST_FILE
