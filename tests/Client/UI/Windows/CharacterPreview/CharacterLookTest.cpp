// The make actor's look through the preview task with a fake source and a recording actor task:
// the preset table, the ranges of the setters and the model commands they post, the tone choices,
// the voice preview's samples, the body preset that keeps the height slider, the full preset and
// the strips of variant actors with the page command that follows them.
#include "Client/Base/BodyValue.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPresets.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "FakePreviewSource.h"

#include "../../../TaskTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kMake = 3;
constexpr S_TASK_ADDRESS kMakePanel{kTaskClassWindow, CCharacterPreviewTask::kMakePanelId};

// Runs the global preview task in the task tree, with a fake source behind it and recording nodes
// at the addresses it posts to. As the task is a global, its state outlives a test and TearDown
// has to reset it.
class CharacterLookTest : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        g_RootTask.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
        previous = SetCharacterPreviewSource(&source);
        for (CTaskNode* node : std::initializer_list<CTaskNode*>{&g_CharacterPreviewTask, &actors, &panel})
            Attach(g_RootTask, *node);
        source.AddMakeCharacter(kMake);
        g_CharacterPreviewTask.SetMakeActorId(static_cast<int32_t>(kMake));
    }
    void TearDown() override
    {
        // The task is reset by hand while the fake source is still installed; the previous source
        // comes back last, after the tree has been taken down.
        g_CharacterPreviewTask.OnDestroy();
        g_CharacterPreviewTask.ForgetAccount();
        g_CharacterPreviewTask.SetMakeActorId(0);
        CTaskTreeTest::TearDown();
        SetCharacterPreviewSource(previous);
    }
    // Direct access to the stored look, past the range checks of the task's setters.
    int32_t& Field(uint32_t id, int32_t field) { return source.looks[id][field]; }
    // The actor-task commands delivered so far, as "command:word0,word1,word2".
    std::vector<std::string> Commands()
    {
        // Commands are posted, so a frame has to run before they arrive. The list is emptied
        // afterwards, and the next call gives only newer ones.
        Frame();
        std::vector<std::string> out;
        for (const S_TASK_MESSAGE& m : actors.received)
            out.push_back(std::to_string(m.nSubId) + ":" + std::to_string(m.anParam[0]) + "," +
                          std::to_string(m.anParam[1]) + "," + std::to_string(m.anParam[2]));
        actors.received.clear();
        return out;
    }

    CFakePreviewSource source;
    ICharacterPreviewSource* previous = nullptr;
    CRecordingNode actors{kTaskActors, nullptr, "actors"};
    CRecordingNode panel{kMakePanel, nullptr, "panel"};
};

// For sex 1 the tested presets equal the body type, while sex 2 runs the other way: type 4 is
// preset 5 and type 1 is preset 8. Pairs without a row give 9.
TEST_F(CharacterLookTest, ThePresetNumberOfASexAndBodyTypePairIsItsRowOrNine)
{
    const struct {
        int32_t sex, bodyType, preset;
    } cases[] = {{1, 1, 1}, {1, 4, 4}, {2, 4, 5}, {2, 1, 8}, {1, 5, 9}, {3, 1, 9}, {0, 0, 9}};
    for (const auto& c : cases) {
        Field(kMake, LOOK_SEX) = c.sex;
        Field(kMake, LOOK_BODY_TYPE) = c.bodyType;
        EXPECT_EQ(c.preset, g_CharacterPreviewTask.GetBodyPresetIndex()) << c.sex << "/" << c.bodyType;
    }
}

// The divisions drop the remainder: 800 / 17 is 47.06 and is stored as 47. Rows count from zero
// here.
TEST_F(CharacterLookTest, ThePresetHeightSlidersAreTheSlidersOfTheRowsHeightScales)
{
    // (92 - 84) x 100 / 17, (103 - 95) x 100 / 16, (83 - 80) x 100 / 6, (95 - 89) x 100 / 12.
    const struct {
        int row, slider;
    } cases[] = {{0, 47}, {2, 50}, {4, 50}, {7, 50}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.slider, g_aPresetHeightSliders[c.row].nHeightSlider) << c.row;
        EXPECT_EQ(50, g_aPresetHeightSliders[c.row].nShape);
    }
}

// The values sit at the edges of the ranges, such as 19 refused and 18 taken for part 9. A refused
// value must leave the field as it was and post nothing. The voice is stored without posting a
// command.
TEST_F(CharacterLookTest, SettersPostTheirModelCommandAndRefuseValuesOutsideTheirRanges)
{
    Field(kMake, LOOK_PART8) = 5;
    Field(kMake, LOOK_PART8B) = 6;
    Field(kMake, LOOK_BODY_TYPE) = 2;
    using Setter = void (CCharacterPreviewTask::*)(int32_t);
    // The order of the rows matters, because values stay set. Part 8 and part 8B share command 10,
    // which carries both: setting part 8 to 2 sends the 6 stored above, and setting 8B to 7 then
    // sends the 2 just stored. The shape command carries the body type, 2, before the slider
    // value.
    const struct {
        Setter set;
        int32_t field, value;
        bool taken;
        const char* command;
    } cases[] = {
        {&CCharacterPreviewTask::SetLookPart9, LOOK_PART9, 19, false, ""},
        {&CCharacterPreviewTask::SetLookPart9, LOOK_PART9, 18, true, "9:3,18,18"},
        {&CCharacterPreviewTask::SetLookColour9, LOOK_COLOUR9, 0, false, ""},
        {&CCharacterPreviewTask::SetLookColour9, LOOK_COLOUR9, 12, true, "11:3,12,0"},
        {&CCharacterPreviewTask::SetLookPart8, LOOK_PART8, 9, false, ""},
        {&CCharacterPreviewTask::SetLookPart8, LOOK_PART8, 2, true, "10:3,2,6"},
        {&CCharacterPreviewTask::SetLookPart8B, LOOK_PART8B, 7, true, "10:3,2,7"},
        {&CCharacterPreviewTask::SetLookColour8, LOOK_COLOUR8, 11, false, ""},
        {&CCharacterPreviewTask::SetLookColour8, LOOK_COLOUR8, 10, true, "12:3,10,0"},
        {&CCharacterPreviewTask::SetLookColour10, LOOK_COLOUR10, 9, false, ""},
        {&CCharacterPreviewTask::SetLookColour10, LOOK_COLOUR10, 8, true, "13:3,8,0"},
        {&CCharacterPreviewTask::SetVoiceType, LOOK_VOICE, 0, false, ""},
        {&CCharacterPreviewTask::SetVoiceType, LOOK_VOICE, 8, true, ""},
        {&CCharacterPreviewTask::SetShapeSlider, LOOK_SHAPE, 101, false, ""},
        {&CCharacterPreviewTask::SetShapeSlider, LOOK_SHAPE, 100, true, "15:3,2,100"},
    };
    for (const auto& c : cases) {
        const int32_t before = Field(kMake, c.field);
        (g_CharacterPreviewTask.*c.set)(c.value);
        EXPECT_EQ(c.taken ? c.value : before, Field(kMake, c.field)) << c.field << " " << c.value;
        const std::vector<std::string> sent = Commands();
        EXPECT_EQ(c.command[0] != 0 ? std::vector<std::string>{c.command} : std::vector<std::string>{}, sent)
            << c.field << " " << c.value;
    }
}

// Actor 5 was not added to the source, so the id is set but finds no character. The body preset
// then answers with its own no-preset number, and the look of actor 3 must stay untouched.
TEST_F(CharacterLookTest, WithoutTheMakeActorGettersGiveZeroAndSettersDoNothing)
{
    Field(kMake, LOOK_PART9) = 4;
    g_CharacterPreviewTask.SetMakeActorId(5);
    EXPECT_EQ(0, g_CharacterPreviewTask.GetLookPart9());
    EXPECT_EQ(kNoBodyPreset, g_CharacterPreviewTask.GetBodyPresetIndex());
    g_CharacterPreviewTask.SetLookPart9(2);
    g_CharacterPreviewTask.SetHeightSlider(30);
    g_CharacterPreviewTask.ApplyPreset();
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(4, Field(kMake, LOOK_PART9));
}

TEST_F(CharacterLookTest, ToneChoicesMapToTheOfferedTonesAndAnyOtherChoiceStoresZero)
{
    const struct {
        int32_t choice, tone;
    } cases[] = {{1, 1}, {6, 6}, {7, 9}, {8, 13}, {9, 0}, {0, 0}};
    for (const auto& c : cases) {
        // A value that no case produces, so a stored zero can be told from a setter that did
        // nothing.
        Field(kMake, LOOK_TONE) = 77;
        g_CharacterPreviewTask.SetLookToneChoice(c.choice);
        EXPECT_EQ(c.tone, Field(kMake, LOOK_TONE)) << c.choice;
        EXPECT_EQ(c.tone != 0 ? c.choice : 0, g_CharacterPreviewTask.GetLookToneChoice()) << c.choice;
    }
    // Tone 7 is not among the offered ones, so the way back from tone to choice gives 0.
    Field(kMake, LOOK_TONE) = 7;
    EXPECT_EQ(0, g_CharacterPreviewTask.GetLookToneChoice());
}

// The refresh reaches the source only with the next frame. Once the models are cleared, the tone
// is still stored but no refresh follows.
TEST_F(CharacterLookTest, ATonePostsTheRefreshOfTheModelsParts)
{
    g_CharacterPreviewTask.SetLookTone(13);
    EXPECT_TRUE(source.Lines("refresh").empty());
    Frame();
    EXPECT_EQ(std::vector<std::string>{"refresh 3"}, source.Lines("refresh"));
    source.models.clear();
    source.log.clear();
    g_CharacterPreviewTask.SetLookTone(2);
    Frame();
    EXPECT_EQ(2, Field(kMake, LOOK_TONE));
    EXPECT_TRUE(source.Lines("refresh").empty());
}

// The sample number starts at 24, passes 25 and goes on from 1. A change of voice starts it at 24
// again, which is why the last sound is 424 and not 403.
TEST_F(CharacterLookTest, RepeatedVoicePreviewsRunThroughSamples24And25ThenFromOne)
{
    for (int32_t voice : {3, 3, 3, 3, 4})
        g_CharacterPreviewTask.PreviewVoice(voice);
    // The fake's sound id is voice x 100 + sample.
    EXPECT_EQ((std::vector<std::string>{"sound 324 1 30", "sound 325 1 30", "sound 301 1 30", "sound 302 1 30",
                                        "sound 424 1 30"}),
              source.Lines("sound"));
    EXPECT_EQ(4, Field(kMake, LOOK_VOICE));
}

// The model is released and created again for the new body, so its position, opacity and opacity
// target have to be carried over. The slider stays at 40 while the scale is computed anew, since
// the scale depends on body type and sex as well as on the slider.
TEST_F(CharacterLookTest, ABodyPresetKeepsTheHeightSliderWhileTheModelScaleFollowsTheNewBody)
{
    Field(kMake, LOOK_SEX) = 1;
    Field(kMake, LOOK_BODY_TYPE) = 1;
    // Differs from 100, so that the preset's reset of this field can be seen below.
    Field(kMake, LOOK_HEIGHT_SCALE) = 92;
    source.poses[kMake] = S_MODEL_POSE{{1, 2, 3, 1}, {0, 0, 1, 0}};
    source.targets[kMake] = 0.5f;
    g_CharacterPreviewTask.SetHeightSlider(40);
    EXPECT_FLOAT_EQ(ComputeBodyValue(1, 1, 40) / 100.0f, source.scales[kMake]);

    source.log.clear();
    g_CharacterPreviewTask.RequestBodyPreset(5);
    EXPECT_EQ(40, g_CharacterPreviewTask.GetHeightSlider());
    EXPECT_EQ(2, Field(kMake, LOOK_SEX));
    EXPECT_EQ(4, Field(kMake, LOOK_BODY_TYPE));
    EXPECT_EQ(100, Field(kMake, LOOK_HEIGHT_SCALE));
    EXPECT_FLOAT_EQ(ComputeBodyValue(4, 2, 40) / 100.0f, source.scales[kMake]);
    EXPECT_EQ((std::vector<std::string>{"release 3", "create 3", "refresh 3"}), source.log);
    EXPECT_FLOAT_EQ(2.0f, source.poses[kMake].afPosition[1]);
    EXPECT_FLOAT_EQ(0.5f, source.opacity[kMake]);
    EXPECT_FLOAT_EQ(0.5f, source.targets[kMake]);

    // A number outside the table leaves no body at all.
    g_CharacterPreviewTask.ApplyBodyPreset(kNoBodyPreset);
    EXPECT_EQ(0, Field(kMake, LOOK_SEX));
    EXPECT_EQ(0, Field(kMake, LOOK_BODY_TYPE));
    EXPECT_EQ(40, g_CharacterPreviewTask.GetHeightSlider());
}

TEST_F(CharacterLookTest, TheFullPresetRestoresTheMakeActorsOwnRowAndTheSharedFamilyName)
{
    // The shared family name differs from the Xyz stored for the actor, so the result shows which
    // of the two the preset uses.
    wcscpy(g_CharacterPreviewTask.GetFamilyNameBuffer(), L"Mora");
    source.names[kMake] = {L"XyzAbc", L"Xyz"};
    // The preset sets part 8 before part 8B, so command 10 goes out first with this old 4 and then
    // with the row's 1.
    Field(kMake, LOOK_PART8B) = 4;
    g_CharacterPreviewTask.ApplyPreset();
    // Row 3: body type 3, sex 1, parts 3 / 3 / 1, tone 6, colours 3 / 6 / 3, voice 1, height 103.
    const struct {
        int32_t field, value;
    } expected[] = {{LOOK_BODY_TYPE, 3}, {LOOK_SEX, 1}, {LOOK_PART9, 3}, {LOOK_COLOUR9, 6}, {LOOK_PART8, 3},
                    {LOOK_PART8B, 1}, {LOOK_COLOUR8, 3}, {LOOK_COLOUR10, 3}, {LOOK_VOICE, 1}, {LOOK_SHAPE, 50},
                    {LOOK_HEIGHT_SLIDER, ComputeBodySliderValue(3, 1, 103)}, {LOOK_TONE, 6}, {LOOK_BIRTH_MONTH, 1},
                    {LOOK_BIRTH_DAY, 1}, {LOOK_HEIGHT_SCALE, 100}};
    // The row's height of 103 ends up in the slider, while the height scale itself becomes 100.
    for (const auto& e : expected)
        EXPECT_EQ(e.value, Field(kMake, e.field)) << e.field;
    EXPECT_EQ((std::vector<std::string>{"9:3,3,3", "11:3,6,0", "10:3,3,4", "10:3,3,1", "12:3,3,0", "13:3,3,0",
                                        "15:3,3,50"}),
              Commands());
    wchar_t family[8];
    wchar_t given[22];
    EXPECT_TRUE(g_CharacterPreviewTask.GetFamilyName(family, 8));
    EXPECT_TRUE(g_CharacterPreviewTask.GetGivenName(given, 22));
    EXPECT_EQ(L"Mora", std::wstring(family));
    EXPECT_EQ(L"", std::wstring(given));
}

// The terminator counts towards the capacity, so 3 leaves room for two letters. With a capacity of
// zero or no buffer the call returns false.
TEST_F(CharacterLookTest, TheFamilyNameKeepsToTheCallersCapacity)
{
    source.names[kMake] = {L"MoraAnel", L"Mora"};
    wchar_t dest[3] = {L'x', L'x', L'x'};
    EXPECT_TRUE(g_CharacterPreviewTask.GetFamilyName(dest, 3));
    EXPECT_EQ(L"Mo", std::wstring(dest));
    EXPECT_FALSE(g_CharacterPreviewTask.GetFamilyName(dest, 0));
    EXPECT_FALSE(g_CharacterPreviewTask.GetFamilyName(nullptr, 8));
}

// Turns are passed on as steps and add up: 0.25 + 0.5 = 0.75. Hiding sets the model's target to 0
// and showing sets it to 1.
TEST_F(CharacterLookTest, RotationAndHidingActOnTheMakeActorsModel)
{
    g_CharacterPreviewTask.RotatePreview(0.25f);
    g_CharacterPreviewTask.RotatePreview(0.5f);
    EXPECT_FLOAT_EQ(0.75f, source.turns[kMake]);
    g_CharacterPreviewTask.SetPreviewHidden(true);
    g_CharacterPreviewTask.SetPreviewHidden(false);
    g_CharacterPreviewTask.SetPreviewHidden(true);
    EXPECT_EQ((std::vector<std::string>{"target 3 0", "target 3 1", "target 3 0"}), source.Lines("target"));
}

// The request sets the camera mode at once. The first frame enters the strip state, and only the
// second delivers the page command to the make panel.
TEST_F(CharacterLookTest, StripsPostTheirPageCommandOneUpdateAfterTheStripRequest)
{
    const struct {
        int32_t operation, count, cameraMode, page;
    } cases[] = {{CCharacterPreviewTask::PREVIEW_OP_STRIP_PART9, 18, 2, 1},
                 {CCharacterPreviewTask::PREVIEW_OP_STRIP_PART8, 8, 1, 2},
                 {CCharacterPreviewTask::PREVIEW_OP_STRIP_PART8B, 8, 1, 3}};
    Field(kMake, LOOK_BODY_TYPE) = 2;
    Field(kMake, LOOK_SHAPE) = 70;
    Field(kMake, LOOK_PART9) = 5;
    Field(kMake, LOOK_PART8) = 6;
    Field(kMake, LOOK_PART8B) = 7;
    Field(kMake, LOOK_TONE) = 9;
    // Eighteen variants cover the longest strip; the two strips of 8 use the first eight of them.
    for (uint32_t i = 0; i < 18; ++i)
        source.AddMakeCharacter(CCharacterPreviewTask::kFirstVariantActor + i);
    for (const auto& c : cases) {
        panel.received.clear();
        S_TASK_MESSAGE op(kTaskCharacterPreview, TASK_KIND_DATA, c.operation);
        SendTaskMessage(op);
        EXPECT_EQ(c.cameraMode, g_CharacterPreviewTask.GetMakeCameraMode());
        Frame();
        EXPECT_EQ(CCharacterPreviewTask::PREVIEW_STATE_VARIANT_STRIP, g_CharacterPreviewTask.GetState());
        EXPECT_TRUE(panel.received.empty());
        Frame();
        ASSERT_EQ(1u, panel.received.size());
        EXPECT_EQ(CCharacterPreviewTask::kShowChoicePage, panel.received[0].nSubId);
        EXPECT_EQ(c.page, panel.received[0].anParam[0]);
        // Variant i shows value i of the strip's attribute, the rest of the look from the source.
        for (int32_t i = 1; i <= c.count; ++i) {
            const uint32_t variant = CCharacterPreviewTask::kFirstVariantActor + static_cast<uint32_t>(i - 1);
            const int32_t shown = c.page == 1 ? LOOK_PART9 : c.page == 2 ? LOOK_PART8 : LOOK_PART8B;
            EXPECT_EQ(i, Field(variant, shown)) << c.page << " " << i;
            EXPECT_EQ(9, Field(variant, LOOK_TONE));
            EXPECT_EQ(70, Field(variant, LOOK_SHAPE));
            EXPECT_EQ(2, Field(variant, LOOK_BODY_TYPE));
            EXPECT_EQ(100, Field(variant, LOOK_HEIGHT_SCALE));
        }
        // The first variant shows part 9 as 1 in that part's own strip, but the make actor's 5 in
        // the other two.
        EXPECT_EQ(c.page == 1 ? 1 : 5, Field(CCharacterPreviewTask::kFirstVariantActor, LOOK_PART9));
    }
}

// Each variant takes its values from a row of the preset table, including the height scale, where
// the single-part strips use 100.
TEST_F(CharacterLookTest, ThePresetStripDressesEightVariantActorsInThePresetRows)
{
    for (uint32_t i = 0; i < 8; ++i)
        source.AddMakeCharacter(CCharacterPreviewTask::kFirstVariantActor + i);
    S_TASK_MESSAGE op(kTaskCharacterPreview, TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_STRIP_PRESETS);
    SendTaskMessage(op);
    Frame();
    EXPECT_EQ(CCharacterPreviewTask::PREVIEW_STATE_PRESET_STRIP, g_CharacterPreviewTask.GetState());
    EXPECT_EQ(3, g_CharacterPreviewTask.GetMakeCameraMode());
    for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t variant = CCharacterPreviewTask::kFirstVariantActor + i;
        EXPECT_EQ(g_aCharacterPresets[i].nSex, Field(variant, LOOK_SEX));
        EXPECT_EQ(g_aCharacterPresets[i].nLookTone, Field(variant, LOOK_TONE));
        EXPECT_EQ(g_aCharacterPresets[i].nHeightScale, Field(variant, LOOK_HEIGHT_SCALE));
    }
    // One reset and one motion for each of the eight variants.
    EXPECT_EQ(8u, source.Lines("reset").size());
    EXPECT_EQ(8u, source.Lines("motion").size());
    // As with the other strips, the page command comes one frame later, here with page 0.
    Frame();
    ASSERT_EQ(1u, panel.received.size());
    EXPECT_EQ(0, panel.received[0].anParam[0]);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
