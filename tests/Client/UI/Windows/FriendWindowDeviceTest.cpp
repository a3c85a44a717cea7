// The friend window on a real device under Wine with the sample sheet and the friend texts: a
// fixture list in three groups, online friends with their status images and an offline friend in
// grey. The frame is kept as a BMP (the path is printed) and checked at a few pixels.
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Windows/Friend/FriendListPanel.h"
#include "Client/UI/Windows/Friend/FriendWindow.h"
#include "tools/DataBuilder/Runs/SampleFriends.h"
#include "../PopupTextsSupport.h"
#include "../UIDeviceTestSupport.h"
#include "FriendTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

class FriendWindowDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        tools::SampleTexts table3, table4;
        std::vector<tools::TextIndexRecord> index;
        tools::AddFriendTexts(table3, table4, index);
        ASSERT_TRUE(popuptest::LoadPopupTexts(table3));
        m_pPrevSource = SetFriendListSource(&source);
        UIDeviceTestBase::SetUp();
    }
    void TearDown() override
    {
        UIDeviceTestBase::TearDown();
        SetFriendListSource(m_pPrevSource);
        popuptest::UnloadPopupTexts();
    }

    CFakeFriendSource source;

private:
    IFriendListSource* m_pPrevSource = nullptr;
};

} // namespace

TEST_F(FriendWindowDeviceTest, GroupedListDrawsStatusImagesAndAGreyOfflineFriend)
{
    source.friends = {CFakeFriendSource::Friend(1, L"Mira", 0, 1, 1, 12, 5 * (1 << 20) + 291),
                      CFakeFriendSource::Friend(2, L"Oskar", 0, 1, 2, 0, 5 * (1 << 20) + 291),
                      CFakeFriendSource::Friend(3, L"Hilde", 1, 1, 3, 33, 7 * (1 << 20) + 40),
                      CFakeFriendSource::Friend(4, L"Joran", 2, 0)};
    source.maps[5] = L"North harbour";
    auto* window = new CFriendWindow(kTaskClassWindow, 0x7A03);
    manager.AddChild(window);
    window->Build();
    window->SetPosition(CUIPoint(20, 20));
    window->Show();
    window->GetListPanel()->GetShowOffline()->SetChecked(true);
    window->RebuildList();
    window->GetListPanel()->GetList()->ExpandAll();
    Frame();
    Frame();
    const std::vector<uint32_t> px = Draw();
    const std::wstring path = SaveArtefact(px, L"friend_window.bmp");
    std::printf("friend window frame saved to %ls\n", path.c_str());

    auto entry = [&](int32_t id) {
        return dynamic_cast<CFriendListEntry*>(window->GetListPanel()->GetList()->FindEntry(id));
    };
    for (int32_t id : {1, 2, 3, 4})
        ASSERT_NE(nullptr, entry(id)) << id;
    EXPECT_EQ(5, window->GetListPanel()->GetList()->GetGroupCount());   // a header for every named group
    // The status images: green for status 1, yellow for 2, violet for 3.
    auto green = [](S_RGB c) { return c.g > 150 && c.r < 120 && c.b < 140; };
    auto yellow = [](S_RGB c) { return c.r > 200 && c.g > 170 && c.b < 110; };
    auto violet = [](S_RGB c) { return c.r > 130 && c.b > 180 && c.g < 130; };
    EXPECT_TRUE(AnyPixelIn(px, entry(1)->GetStatusImage(), green));
    EXPECT_TRUE(AnyPixelIn(px, entry(2)->GetStatusImage(), yellow));
    EXPECT_TRUE(AnyPixelIn(px, entry(3)->GetStatusImage(), violet));
    // Online names in white, the offline friend's in grey, with no white in it.
    auto white = [](S_RGB c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    auto grey = [](S_RGB c) { return c.r > 100 && c.r < 160 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12; };
    EXPECT_TRUE(AnyPixelIn(px, entry(1)->GetName(), white));
    EXPECT_TRUE(AnyPixelIn(px, entry(4)->GetName(), grey));
    EXPECT_FALSE(AnyPixelIn(px, entry(4)->GetName(), white));
    EXPECT_FALSE(entry(4)->GetStatusImage()->IsVisible());
    EXPECT_STREQ(L"North harbour, spot 291", entry(1)->GetLocation()->GetText());
}

}  // namespace CALYXO_TEST_FILE
