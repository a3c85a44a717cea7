// The character select window on a real device under Wine with the sample sheet: two named
// characters in slots 0 and 2 and an empty slot between them, the slot with the larger order value
// chosen, its info panel shown. The frame is kept as a BMP (the path is printed) and checked at a
// few pixels.
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/UI/Windows/CharacterSelect/CharacterInfoPanel.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSelectCommands.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSelectWindow.h"
#include "Client/UI/Windows/CharacterSelect/CharacterSlotWindow.h"
#include "../CharacterPreview/FakePreviewSource.h"
#include "../MenuTestSupport.h"
#include "../../UIDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace CALYXO_TEST_FILE {

namespace {

using namespace uidevice;

constexpr uint32_t kFirst = 0x5101;
constexpr uint32_t kSecond = 0x5103;

class CharacterSelectDeviceTest : public UIDeviceTestBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadTestTable(1, 300, {}, {}, {{0, u"OK"}, {1, u"Cancel"}, {229, u"Back"}}));
        ASSERT_TRUE(LoadTestTable(2, 120, {}, {},
                                  {{28, u"New character"}, {29, u"Delete"}, {49, u"No."}, {85, u"Map"},
                                   {72, u"Character selection"}}));
        previous = SetCharacterPreviewSource(&source);
        source.ids[0] = kFirst;
        source.ids[2] = kSecond;
        source.order[0] = 3;
        source.order[2] = 8;
        source.characters = {kFirst, kSecond};
        source.names[kFirst] = {L"MoraAnel", L"Mora"};
        source.names[kSecond] = {L"MoraTisk", L"Mora"};
        source.locations[kSecond] = (6u << 20) | 2u;
        source.numbers[kSecond] = 27;
        source.maps[6] = L"Terrace garden";
        UIDeviceTestBase::SetUp();
    }
    void TearDown() override
    {
        UIDeviceTestBase::TearDown();
        g_CharacterPreviewTask.OnDestroy();
        g_CharacterPreviewTask.ForgetAccount();
        SetCharacterPreviewSource(previous);
        UnloadTextTable1();
        UnloadTextTable2();
    }

    CFakePreviewSource source;
    ICharacterPreviewSource* previous = nullptr;
};

// A pixel of the clear colour.
bool IsClear(S_RGB c)
{
    return c.r == 0x30 && c.g == 0x30 && c.b == 0x30;
}

} // namespace

TEST_F(CharacterSelectDeviceTest, TheSlotListShowsTwoNamesAndAnEmptySlotWithTheChosenSlotFramed)
{
    auto* window = new CCharacterSelectWindow();
    manager.AddChild(window);
    ASSERT_TRUE(window->Build());
    window->Show();
    window->HandleMessage(S_TASK_MESSAGE(kTaskMenuCharacterSelect, TASK_KIND_DATA, SELECT_CMD_REFRESH));
    Frames(4);
    const std::vector<uint32_t> px = Draw();
    const std::wstring path = SaveArtefact(px, L"character_select.bmp");
    std::printf("character select frame saved to %ls\n", path.c_str());

    CCharacterSlotWindow* slots = window->GetSlotWindow();
    ASSERT_NE(nullptr, slots);
    EXPECT_EQ(L"MoraAnel", std::wstring(slots->GetNameLabel(0)->GetText()));
    EXPECT_EQ(L"--------", std::wstring(slots->GetNameLabel(1)->GetText()));
    EXPECT_EQ(L"MoraTisk", std::wstring(slots->GetNameLabel(2)->GetText()));
    EXPECT_EQ(2, slots->GetSelectedSlot());

    // The slot window's frame (skin 20) covers its corner; the names are drawn in light text.
    const CUIPoint frame = slots->GetScreenPosition();
    EXPECT_FALSE(IsClear(At(px, int(frame.x) + 12, int(frame.y) + 12))) << "no slot window frame";
    auto light = [](S_RGB c) { return c.r > 170 && c.g > 170 && c.b > 170; };
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(AnyPixelIn(px, slots->GetNameLabel(i), light)) << "slot " << i << " shows no name";
    // Only the chosen slot carries the selection frame (skin 79, light blue rim).
    auto blue = [](S_RGB c) { return c.b > 200 && c.g > 150 && c.r < 170; };
    EXPECT_TRUE(AnyPixelIn(px, slots->GetSlotButton(2), blue)) << "the chosen slot is not framed";
    EXPECT_FALSE(AnyPixelIn(px, slots->GetSlotButton(0), blue)) << "a slot not chosen is framed";
    // The info panel of the chosen character, with its map name.
    CCharacterInfoPanel* info = window->GetInfoPanel();
    ASSERT_TRUE(info->IsVisible());
    EXPECT_EQ(L"Terrace garden", std::wstring(info->GetMapLabel()->GetText()));
    EXPECT_TRUE(AnyPixelIn(px, info->GetMapLabel(), light)) << "the map name is not drawn";
    // The empty slot's create button is off while a filled slot is chosen.
    EXPECT_TRUE(slots->GetCreateButton()->IsDisabled());
    EXPECT_FALSE(slots->GetOkButton()->IsDisabled());
}

}  // namespace CALYXO_TEST_FILE
