// Images and buttons: text-button skins by state, clicks, toggles and arrow repeat; image and
// icon buttons with counts, item icons, cooldown sweep, flash and blink.
#include "Client/UI/Controls/UIColorBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "UIControlTestSupport.h"
#include "UIDrawTestSupport.h"
#include "tools/DataWriters/Tables/UITableWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

using namespace uitest;

namespace {

// A skin whose first piece names it.
S_UI_FRAME_SKIN Skin(int32_t id)
{
    // Reset comes first, then just piece 0 and the valid flag are set. Tests therefore recognise a
    // skin by reading anPieces[0], and nValid = 1 is set so that it does not count as missing.
    S_UI_FRAME_SKIN s;
    s.Reset();
    s.anPieces[0] = id;
    s.nValid = 1;
    return s;
}

// Image and skin tables live in the global g_UIImageTable, which outlasts a test, so whatever a
// test loads or sets there is cleared again in TearDown.
class UIButtonTest : public UIControlTestBase {
protected:
    // Images 0..99 (4 x 4) and skins 0..79 whose first piece is their own number.
    void LoadTables()
    {
        std::vector<tools::S_UI_IMAGE_ENTRY> images;
        // Image i starts at x = i * 4, so the 4-pixel images lie side by side; image 99 starts at
        // 396.
        for (uint16_t i = 0; i < 100; ++i)
            images.push_back({0x300, 0, static_cast<uint16_t>(i * 4), 0, 4, 4});
        std::vector<std::vector<int32_t>> skins;
        // Skin k names image k as its first piece and -1 for the other eight, so reading
        // anPieces[0] of a looked-up skin gives back the skin's number. The 80 skins refer to
        // images 0..79, all of which exist in the list above.
        for (int32_t k = 0; k < 80; ++k)
            skins.push_back({k, -1, -1, -1, -1, -1, -1, -1, -1});
        files.files[UI_FILE_IMAGE_LIST] = tools::BuildUIImageList(images);
        files.files[UI_FILE_FRAME_SKINS] = tools::BuildUIFrameSkins(skins);
        // A failed ASSERT returns from LoadTables alone; the calling test would carry on and then
        // fail on its own checks.
        ASSERT_TRUE(g_UIImageTable.Load(&files));
    }
    void TearDown() override
    {
        g_UIImageTable.Clear();
        UIControlTestBase::TearDown();
    }

    CMemoryFiles files;
};

TEST_F(UIButtonTest, TextButtonDefaultsComeFromTheImageTable)
{
    // The tables are loaded before the button is made, so that its default skins can be found.
    LoadTables();
    CUITextButton* button = Add(new CUITextButton(), 0, 0, 80, 24);
    EXPECT_EQ(button->GetTypeCode(), UI_CONTROL_TEXT_BUTTON);
    EXPECT_TRUE(button->HasStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET));
    EXPECT_EQ(button->GetControlState(), UI_BUTTON_CLICK_ON_RELEASE);
    EXPECT_EQ(button->GetNotifyCount(), 10);
    for (int n = 0; n < 10; ++n) {
        EXPECT_EQ(button->GetNotifyCommand(n).nCode, -1);
        EXPECT_EQ(button->GetNotifyCommand(n).anArgs[0], -1);
    }
    // Since a skin's first piece equals its number here, these are the default skin numbers of the
    // four states, in the order SetStateSkins takes them: normal, hover, pressed, disabled. The
    // caption is white in the first three and grey in the last.
    const int32_t expectedSkins[4] = {74, 77, 76, 73};
    const uint32_t expectedColours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFC0C0C0u};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(button->GetStateRecord(s).skin.anPieces[0], expectedSkins[s]);
        EXPECT_EQ(button->GetStateRecord(s).captionColour.ToArgb(), expectedColours[s]);
    }
    EXPECT_EQ(button->GetFrameSkin().anPieces[0], 75);
    // Starting below zero makes the first repeat come later than the following ones: from -0.4 up
    // to 0.1 is half a second, while from 0 to 0.1 is a tenth.
    EXPECT_FLOAT_EQ(button->GetRepeatTimer(), -0.4f);

    button->SetCaption(L"Start");
    ASSERT_NE(button->GetCaption(), nullptr);
    EXPECT_STREQ(button->GetCaptionText(), L"Start");
    // The caption is 3 narrower and 4 lower than the button: 80 x 24 gives 77 x 20. It has to
    // follow later size changes too, so a width of 100 gives 97 below.
    EXPECT_FLOAT_EQ(button->GetCaption()->GetSize().x, 77.0f);
    EXPECT_FLOAT_EQ(button->GetCaption()->GetSize().y, 20.0f);
    EXPECT_EQ(button->GetCaption()->GetControlState() & (UI_LABEL_CENTRE_X | UI_LABEL_CENTRE_Y),
              UI_LABEL_CENTRE_X | UI_LABEL_CENTRE_Y);
    button->SetSize(CUIPoint(100, 30));
    EXPECT_FLOAT_EQ(button->GetCaption()->GetSize().x, 97.0f);
    S_TASK_MESSAGE value;
    // The text travels as a pointer inside an integer parameter, so it must stay alive while
    // SetValue runs; a string literal does.
    value.anParam[0] = reinterpret_cast<TaskPayloadWord>(L"Go");
    button->SetValue(value);
    EXPECT_STREQ(button->GetCaptionText(), L"Go");

    // Clearing the state skins drops the separate frame skin as well, not just the four state
    // records.
    button->ClearStateSkins();
    EXPECT_FALSE(button->GetStateRecord(0).skin.IsValid());
    EXPECT_FALSE(button->GetFrameSkin().IsValid());
}

TEST_F(UIButtonTest, SkinStateFollowsHoverPressAndDisable)
{
    CUITextButton* button = Add(new CUITextButton(), 100, 100, 80, 24);
    // The skin numbers start at 1000, away from the default ones, so a default left in place would
    // show up in the checks.
    button->SetStateSkins(Skin(1000), Skin(1001), Skin(1002), Skin(1003));
    button->SetStateColours(CColor32::FromArgb(0xFF000001), CColor32::FromArgb(UI_BUTTON_COLOUR_UNSET),
                            CColor32::FromArgb(0xFF000003), CColor32::FromArgb(0xFF000004));
    struct S_STEP {
        const char* what;
        uint8_t kind; // mouse event before the frame (KIND_KEY: none)
        float x, y;
        int32_t state;
        int32_t skin;
        uint32_t caption;
    };
    // The steps run in order on one button and build on each other: the press of the fourth step
    // is still held in the fifth and sixth. Mouse positions are relative to the button, so (5, 5)
    // is inside although the button stands at (100, 100), and x = 500 is outside its width of 80.
    // The press alone does not count as hovering, which is why its own frame still shows the
    // normal skin; the pressed skin needs a position event as well.
    const S_STEP steps[] = {
        {"idle", uiinput::KIND_KEY, 0, 0, UI_BUTTON_NORMAL, 1000, 0xFF000001},
        {"hover", uiinput::KIND_POSITION, 5, 5, UI_BUTTON_HOVER, 1001, 0xFF000001}, // unset colour: normal's
        {"hover is cleared each frame", uiinput::KIND_KEY, 0, 0, UI_BUTTON_NORMAL, 1000, 0xFF000001},
        {"press", uiinput::KIND_LEFT_DOWN, 5, 5, UI_BUTTON_NORMAL, 1000, 0xFF000001},
        {"held inside", uiinput::KIND_POSITION, 5, 5, UI_BUTTON_PRESSED, 1002, 0xFF000003},
        {"held outside", uiinput::KIND_POSITION, 500, 5, UI_BUTTON_NORMAL, 1000, 0xFF000001},
    };
    for (const S_STEP& step : steps) {
        // KIND_KEY stands for "send nothing", which lets a step check what a frame does without
        // any mouse event.
        if (step.kind != uiinput::KIND_KEY)
            Mouse(button, step.kind, step.x, step.y);
        Frame(0.01f);
        EXPECT_EQ(button->GetSkinState(), step.state) << step.what;
        EXPECT_EQ(button->GetCurrentSkin().anPieces[0], step.skin) << step.what;
        EXPECT_EQ(button->GetCurrentCaptionColour().ToArgb(), step.caption) << step.what;
    }
    // The press is ended first, outside the button, so the disabled state is checked without a
    // held mouse button.
    Mouse(button, uiinput::KIND_LEFT_UP, 500, 5);
    button->SetDisabled(true);
    Frame(0.01f);
    EXPECT_EQ(button->GetSkinState(), UI_BUTTON_DISABLED);
    EXPECT_EQ(button->GetCurrentSkin().anPieces[0], 1003);
    EXPECT_EQ(button->GetCurrentCaptionColour().ToArgb(), 0xFF000004u);

    // A missing state skin falls back on the normal one.
    button->SetStateSkins(Skin(1000), Skin(1001), Skin(1002), GetDefaultFrameSkin());
    // No frame runs between setting the skins and this check, so the fallback has to take effect
    // at once, with the button still disabled.
    EXPECT_EQ(button->GetCurrentSkin().anPieces[0], 1000);
}

TEST_F(UIButtonTest, PushButtonClicksOnceOnReleaseInsideOnly)
{
    CUITextButton* button = Add(new CUITextButton(), 100, 100, 80, 24);
    button->SetStateSkins(Skin(1000), Skin(1001), Skin(1002), Skin(1003));
    // The extra argument 5 is stored with the command and must come back as the first parameter of
    // the notice.
    button->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, 0x10706, 5);
    button->SetNotifyCommand(UI_BUTTON_NOTIFY_LEFT_PRESS, 0x10701);
    button->SetNotifyCommand(UI_BUTTON_NOTIFY_LEFT_RELEASE, 0x10702);
    Frame();
    Mouse(button, uiinput::KIND_LEFT_DOWN, 5, 5);
    // The press notice goes out at once, whereas the click waits for the release.
    EXPECT_EQ(listener->Count(0x10701), 1);
    EXPECT_EQ(listener->Count(0x10706), 0);
    Mouse(button, uiinput::KIND_LEFT_UP, 6, 6);
    ASSERT_EQ(listener->Count(0x10706), 1);
    EXPECT_EQ(listener->Last(0x10706)->anParam[0], 5);
    EXPECT_EQ(listener->Last(0x10706)->nId, button->GetId());
    EXPECT_EQ(listener->Count(0x10702), 1);
    EXPECT_EQ(CountSound(UI_SOUND_BUTTON_CLICK), 1);

    Mouse(button, uiinput::KIND_LEFT_DOWN, 5, 5);
    // x = 300 lies beyond the 80 wide button. The release notice is still sent, but the click
    // count stays at 1 because the release has to land inside too.
    Mouse(button, uiinput::KIND_LEFT_UP, 300, 5);
    EXPECT_EQ(listener->Count(0x10706), 1);
    EXPECT_EQ(listener->Count(0x10702), 2);

    // Enter clicks; without a pressed skin no sound is played.
    button->SetStateSkins(Skin(1000), Skin(1001), GetDefaultFrameSkin(), Skin(1003));
    CUIElement::SendUIEvent(button, UI_EVENT_ENTER);
    EXPECT_EQ(listener->Count(0x10706), 2);
    EXPECT_EQ(CountSound(UI_SOUND_BUTTON_CLICK), 1);

    // A right press is only taken when its slot is used.
    EXPECT_EQ(Mouse(button, uiinput::KIND_RIGHT_DOWN, 5, 5), 0);
    button->SetNotifyCommand(UI_BUTTON_NOTIFY_RIGHT_PRESS, 0x10703);
    EXPECT_EQ(Mouse(button, uiinput::KIND_RIGHT_DOWN, 5, 5), 1);
    EXPECT_EQ(listener->Count(0x10703), 1);
}

TEST_F(UIButtonTest, ToggleButtonFiresCheckedThenUncheckedAndDrawsPressedWhileChecked)
{
    CUITextButton* button = Add(new CUITextButton(), 0, 0, 20, 20);
    button->SetStateSkins(Skin(1000), Skin(1001), Skin(1002), Skin(1003));
    // Mode 1 makes each click flip the checked state, and the checked or unchecked notice takes
    // the place of the plain click notice.
    button->SetToggleMode(1);
    button->SetNotifyCommand(UI_BUTTON_NOTIFY_CHECKED, 0x10707);
    button->SetNotifyCommand(UI_BUTTON_NOTIFY_UNCHECKED, 0x10708);
    button->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, 0x10706);
    button->Click();
    EXPECT_TRUE(button->IsChecked());
    Frame();
    EXPECT_EQ(button->GetSkinState(), UI_BUTTON_PRESSED); // checked, not hovered
    EXPECT_EQ(button->GetCurrentSkin().anPieces[0], 1002);
    button->Click();
    EXPECT_FALSE(button->IsChecked());
    // Collects the three codes in the order they arrived. The comparison below thus proves both
    // that checked comes before unchecked and that the click code 0x10706 was not sent at all.
    auto notices = [&]() {
        std::vector<int32_t> out;
        for (const S_TASK_MESSAGE& m : listener->events)
            if (m.nSubId == 0x10706 || m.nSubId == 0x10707 || m.nSubId == 0x10708)
                out.push_back(m.nSubId);
        return out;
    };
    EXPECT_EQ(notices(), (std::vector<int32_t>{0x10707, 0x10708}));

    // Sets the state without a notice. The final count of two covers this call as well as the
    // click in mode 2.
    button->SetCheckedQuiet(true);
    EXPECT_TRUE(button->IsChecked());
    button->SetToggleMode(2); // any other mode: clicks do nothing
    button->Click();
    EXPECT_TRUE(button->IsChecked());
    EXPECT_EQ(notices().size(), 2u);
}

TEST_F(UIButtonTest, ArrowButtonClicksOnPressThenAfterHalfASecondThenEveryTenth)
{
    CUIArrowButton* up = Add(new CUIArrowButton(true), 0, 0, 16, 16);
    CUIArrowButton* down = Add(new CUIArrowButton(false), 0, 20, 16, 16);
    // The constructor flag picks the part code sent on a click: true gives the up arrow, false the
    // down arrow. The tests below tell the two buttons apart by it.
    EXPECT_EQ(down->GetNotifyCommand(UI_BUTTON_NOTIFY_CLICK).nCode, UI_PART_ARROW_DOWN);
    EXPECT_FALSE(up->HasStyle(UI_STYLE_TAB_STOP));
    // Auto-repeat is the whole control state, without UI_BUTTON_CLICK_ON_RELEASE, so the first
    // click comes with the press.
    EXPECT_EQ(up->GetControlState(), UI_BUTTON_AUTO_REPEAT);
    Frame();
    Mouse(up, uiinput::KIND_LEFT_DOWN, 4, 4);
    EXPECT_EQ(listener->Count(UI_PART_ARROW_UP), 1);
    // Hover is cleared each frame, so a held button needs a fresh position event before every
    // update or it counts as left. A step of 1/64 s is exact in binary, which keeps rounding out
    // of the summed times.
    auto held = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Mouse(up, uiinput::KIND_POSITION, 4, 4);
            Frame(1.0f / 64.0f);
        }
    };
    held(31); // 0.48 s
    EXPECT_EQ(listener->Count(UI_PART_ARROW_UP), 1);
    // 34 frames make 34/64 = 0.53 s. The first repeat therefore falls somewhere in frames 32 to
    // 34, and the next two bounds allow for either end of that range.
    held(3); // 0.53 s: the first repeat
    EXPECT_EQ(listener->Count(UI_PART_ARROW_UP), 2);
    // If the repeat came in frame 32, this brings the count to frame 38, six frames or 0.094 s
    // later, still short of a tenth.
    held(4); // at most 0.094 s after it
    EXPECT_EQ(listener->Count(UI_PART_ARROW_UP), 2);
    // Even if the repeat came as late as frame 34, frame 41 is seven frames or 0.109 s after it,
    // so a second repeat is due. From frame 32 it would be 0.14 s, too short for a third.
    held(3); // at least 0.11 s after it
    EXPECT_EQ(listener->Count(UI_PART_ARROW_UP), 3);
    // Held but off the button: no repeat.
    for (int i = 0; i < 20; ++i) {
        // x = 100 is off the 16 wide button. Twenty frames are 0.31 s, long enough for several
        // repeats had the mouse stayed on it.
        Mouse(up, uiinput::KIND_POSITION, 100, 4);
        Frame(1.0f / 64.0f);
    }
    EXPECT_EQ(listener->Count(UI_PART_ARROW_UP), 3);
    Mouse(up, uiinput::KIND_LEFT_UP, 4, 4);
    // The release puts the timer back to its start, so the next press waits the full half second
    // again.
    EXPECT_FLOAT_EQ(up->GetRepeatTimer(), -0.4f);
    // 40 frames are 0.63 s of mere hovering; without a press nothing may repeat.
    held(40);
    EXPECT_EQ(listener->Count(UI_PART_ARROW_UP), 3);
    EXPECT_EQ(listener->Count(UI_PART_ARROW_DOWN), 0);
}

TEST_F(UIButtonTest, ImageTakesTheImageSizeAndRefusesImagesWithoutTexture)
{
    CRecordingScope scope;
    g_UIImageTable.SetImage(7, MakeImage(0, 0, 24, 12));
    // The trailing -1 leaves image 8 without a texture. SetImageById must refuse it and keep the
    // control's old size of 1.
    g_UIImageTable.SetImage(8, MakeImage(0, 0, 24, 12, -1));
    CUIImage* image = Add(new CUIImage(), 0, 0, 1, 1);
    EXPECT_TRUE(image->HasStyle(UI_STYLE_MOUSE_TO_PARENT));
    EXPECT_FALSE(image->SetImageById(8));
    EXPECT_FLOAT_EQ(image->GetSize().x, 1.0f);
    // A negative width means the image's own, here 24, while the height of 30 is used as given and
    // stretches the 12 high image.
    EXPECT_TRUE(image->SetImageById(7, -1.0f, 30.0f));
    EXPECT_FLOAT_EQ(image->GetSize().x, 24.0f);
    EXPECT_FLOAT_EQ(image->GetSize().y, 30.0f);
    image->SetControlColour(0x80FF0000u);
    image->Draw();
    ASSERT_EQ(scope.recorder.quads.size(), 1u);
    // The control colour reaches the quad unchanged, including its alpha of 0x80.
    EXPECT_EQ(scope.recorder.quads[0].aColours[0].ToArgb(), 0x80FF0000u);
    EXPECT_EQ(scope.recorder.Rects()[0], (S_RECORDED_RECT{0, 0, 24, 30}));
}

TEST_F(UIButtonTest, CountTextHasAtMostFourDigits)
{
    struct S_CASE {
        int32_t n;
        int32_t count;
        const wchar_t* text;
    };
    // A count too long for four digits keeps its value but has no text, so 10000 reads back as
    // 10000 with an empty string. Negative counts all become -1, the value for no count.
    const S_CASE cases[] = {{0, 0, L"0"}, {9999, 9999, L"9999"}, {10000, 10000, L""}, {-5, -1, L""}};
    CUIImageButton* button = Add(new CUIImageButton(), 0, 0, 40, 40);
    for (const S_CASE& c : cases) {
        button->SetCount(c.n);
        EXPECT_EQ(button->GetCount(), c.count) << c.n;
        EXPECT_STREQ(button->GetCountText(), c.text) << c.n;
    }
}

TEST_F(UIButtonTest, DigitModeDrawsOnlyCountsUpToNine)
{
    CRecordingScope scope;
    // The digit images follow one another from kFirstDigitImage, so count 3 is drawn with the
    // image at offset 3.
    g_UIImageTable.SetImage(CUIImageButton::kFirstDigitImage + 3, MakeImage(30, 0, 10, 12));
    g_UIImageTable.SetImage(CUIImageButton::kFirstDigitImage + 9, MakeImage(90, 0, 10, 12));
    CUIImageButton* button = Add(new CUIImageButton(), 20, 20, 40, 40);
    button->SetFrameKind(13);
    // Ten has no single digit image, so nothing is drawn, rather than a wrong digit.
    button->SetCount(10);
    button->Draw();
    EXPECT_TRUE(scope.recorder.quads.empty());
    button->SetCount(3);
    button->Draw();
    ASSERT_EQ(scope.recorder.quads.size(), 1u);
    // The button stands at (20, 20), so the digit starts at 16 and, being 10 x 12, ends at 26 and
    // 28.
    EXPECT_EQ(scope.recorder.Rects()[0], (S_RECORDED_RECT{16, 16, 26, 28})); // own size at (-4, -4)
    button->SetFrameKind(12); // hidden count
    // The recorder keeps adding quads, so it is emptied before a draw that is to be judged by
    // itself.
    scope.recorder.quads.clear();
    button->Draw();
    EXPECT_TRUE(scope.recorder.quads.empty());
}

TEST_F(UIButtonTest, ItemIconIdsMapToUIImages)
{
    // Each image's x is set to its own id, so GetIcon().x tells which image was chosen.
    for (int id : {415, 1023, 500})
        g_UIImageTable.SetImage(id, MakeImage(static_cast<uint16_t>(id), 0, 32, 32));
    struct S_CASE {
        int32_t itemIcon;
        int image; // expected UI image, -1 none
    };
    // Icons 1..609 map to image 414 + icon: 1 gives 415, 86 gives 500 and 609 gives 1023. Numbers
    // outside that range, such as 610 and -3, fall back on the first image, while 0 means no icon.
    const S_CASE cases[] = {{610, 415}, {1, 415}, {609, 1023}, {86, 500}, {-3, 415}, {0, -1}};
    CUIIconButton* button = Add(new CUIIconButton(), 0, 0, 40, 40);
    EXPECT_EQ(button->GetTypeCode(), UI_CONTROL_ICON_BUTTON);
    for (const S_CASE& c : cases) {
        button->SetItemIconEx(c.itemIcon, 0, 0, false);
        if (c.image < 0) {
            EXPECT_EQ(button->GetIcon().nTextureId, -1);
            EXPECT_TRUE(button->IsEmpty());
        } else {
            EXPECT_EQ(button->GetIcon().x, c.image) << c.itemIcon;
            EXPECT_FALSE(button->IsEmpty());
            EXPECT_FLOAT_EQ(button->GetSize().x, 40.0f); // kept at the control's size
        }
        EXPECT_EQ(button->GetCount(), -1); // count 0 is not shown unless asked
    }
    // The last argument asks for a count of 0 to be shown, so the count is now 0 instead of -1.
    button->SetItemIcon(1, 0, 0, 1, true);
    EXPECT_EQ(button->GetMark(), 1);
    EXPECT_EQ(button->GetCount(), 0);
    button->ClearItemIcon();
    EXPECT_EQ(button->GetMark(), 0);
    EXPECT_EQ(button->GetItemIconId(), 0);
    EXPECT_TRUE(button->IsEmpty());
    g_UIImageTable.Clear();
}

TEST_F(UIButtonTest, FrameKindChoosesFrameImageAndCountMode)
{
    struct S_CASE {
        int32_t kind;
        float size;
        uint16_t bits;
    };
    // All kinds go through the same button, so going from 13 to 7 also checks that the digit flag
    // is taken off again. Kinds 17 and 20 have no frame image, hence size 0.
    const S_CASE cases[] = {{3, 38, 0}, {13, 38, UI_IMAGE_BUTTON_DIGIT_COUNT}, {7, 42, 0}, {16, 42, 0},
                            {12, 32, UI_IMAGE_BUTTON_HIDE_COUNT}, {17, 0, 0}, {20, 0, 0}};
    CUIImageButton* button = Add(new CUIImageButton(), 0, 0, 40, 40);
    for (const S_CASE& c : cases) {
        button->SetFrameKind(c.kind);
        EXPECT_FLOAT_EQ(button->GetFrameImageSize().x, c.size) << c.kind;
        // The mask keeps the two low bits, which hold the digit and hidden count flags, and
        // ignores other state.
        EXPECT_EQ(button->GetControlState() & 0x3, c.bits) << c.kind;
    }
}

TEST_F(UIButtonTest, CooldownSweepCoversHalfTheOutlineHalfWayAndFlashesTwoFramesAtTheEnd)
{
    CRecordingScope scope;
    CUIIconButton* button = Add(new CUIIconButton(), 100, 100, 40, 40);
    button->StartCooldown(2.0f, 2.0f);
    button->EnableCooldownFlash();
    // The outline of a 40 x 40 button is 160 long; covering it in 2 seconds takes a speed of 80
    // per second. After one second half of it, 80, is left.
    EXPECT_FLOAT_EQ(button->GetSweepSpeed(), 80.0f);
    EXPECT_FLOAT_EQ(button->GetSweepDistance(8), 160.0f);
    Frame(0.5f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(button->GetSweepRemaining(), 1.0f);
    button->Draw();
    // Twelve o'clock to six o'clock: three whole edge pieces and the half bottom edge.
    EXPECT_EQ(scope.recorder.nTriangles, 4);
    EXPECT_EQ(button->GetFlashFrames(), 0);

    Frame(1.0f);
    EXPECT_FLOAT_EQ(button->GetSweepRemaining(), 0.0f);
    // The flash is armed in the same update that brings the remaining time to 0, and each later
    // update takes one frame off.
    EXPECT_EQ(button->GetFlashFrames(), 2);
    scope.recorder.nTriangles = 0;
    scope.recorder.quads.clear();
    button->Draw();
    EXPECT_EQ(scope.recorder.nTriangles, 0);
    ASSERT_EQ(scope.recorder.quads.size(), 1u); // the flash box
    EXPECT_EQ(scope.recorder.quads[0].aColours[0].ToArgb(), CUIImageButton::kFlashColour);
    Frame(0.1f);
    EXPECT_EQ(button->GetFlashFrames(), 1);
    Frame(0.1f);
    EXPECT_EQ(button->GetFlashFrames(), 0);
}

TEST_F(UIButtonTest, BlinkReachesHalfWayBetweenItsColoursAtHalfThePeriod)
{
    CRecordingScope scope;
    g_UIImageTable.SetImage(500, MakeImage(0, 0, 32, 32));
    CUIImageButton* button = Add(new CUIImageButton(), 0, 0, 40, 40);
    button->SetIconById(500);
    EXPECT_FLOAT_EQ(button->GetSize().x, 32.0f);
    const CColor32 a(0, 0, 0, 255), b(200, 100, 50, 155);
    button->StartBlink(1.0f, a, b);
    // A frame of zero length leaves the phase at 0, so the blink pass is drawn in the first
    // colour.
    Frame(0.0f);
    button->Draw();
    ASSERT_EQ(scope.recorder.quads.size(), 2u); // icon, blink pass
    EXPECT_EQ(scope.recorder.quads[1].aColours[0].ToArgb(), a.ToArgb());
    Frame(0.5f);
    EXPECT_FLOAT_EQ(button->GetBlinkPhase(), 0.5f);
    scope.recorder.quads.clear();
    button->Draw();
    ASSERT_EQ(scope.recorder.quads.size(), 2u);
    // Each channel, alpha too, is the middle of a and b: (0 + 200) / 2 = 100, then 50, 25, and
    // (255 + 155) / 2 = 205.
    EXPECT_EQ(scope.recorder.quads[1].aColours[0].ToArgb(), CColor32(100, 50, 25, 205).ToArgb());
    Frame(0.25f);
    // After 0.75 s of the 1 s period the phase has turned back to 1 - 0.75 = 0.25. It peaks at
    // 0.5, so the second colour is not reached in full.
    EXPECT_FLOAT_EQ(button->GetBlinkPhase(), 0.25f); // on the way back
}

TEST_F(UIButtonTest, ColorBoxFillsItsGradientInsideTheBorder)
{
    CRecordingScope scope;
    CUIColorBox* box = Add(new CUIColorBox(), 10, 10, 30, 20);
    box->SetColours(CColor32(255, 0, 0, 255), CColor32(0, 255, 0, 255), CColor32(0, 0, 255, 255),
                    CColor32(1, 2, 3, 255));
    box->SetBorderColour(CColor32(9, 9, 9, 255));
    box->Draw();
    ASSERT_FALSE(scope.recorder.quads.empty());
    // The fill is the last quad drawn, after whatever the border needs, so it is taken from the
    // back of the list.
    const S_UI_QUAD& fill = scope.recorder.quads.back();
    EXPECT_EQ(fill.aColours[0].ToArgb(), 0xFFFF0000u);
    EXPECT_EQ(fill.aColours[3].ToArgb(), 0xFF010203u);
    // The box spans 10..40 by 10..30; one pixel of border on each side leaves 11..39 by 11..29.
    EXPECT_EQ((S_RECORDED_RECT{int(fill.fLeft), int(fill.fTop), int(fill.fRight), int(fill.fBottom)}),
              (S_RECORDED_RECT{11, 11, 39, 29}));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
