// The preview task's make scene with a fake source and recording nodes: the make flow from the
// select scene through the scene load to the preset picker, the preset highlight, choosing a
// preset with the camera move, the create request and its reply, and the camera modes.
#include "Client/Base/DelayedMessageTask.h"
#include "Client/Base/EventIds.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPresets.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/UI/Windows/CharacterPreview/PresetCharacterTask.h"
#include "FakePreviewSource.h"
#include "PreviewTaskTestSupport.h"


#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kMenuOpenMake = 0x50028;
constexpr int32_t kMenuCreateResult = 0x5002C;
constexpr int32_t kPickerEnable = 0x50043;
constexpr int32_t kShowMakePanel = 0x50038;
// A node address used just in this test. The scene events are delivered here, so the events node
// can count them.
constexpr S_TASK_ADDRESS kEventProbe{kProbeClass, 12};
constexpr S_TASK_ADDRESS kPicker{kTaskClassWindow, CCharacterPreviewTask::kPresetPickerId};

// Puts the global preview task under the root task together with recording nodes at the addresses
// it talks to. A test drives the task by sending it states and operations, runs frames, then reads
// what the nodes received and what the fake source logged.
class CharacterMakeFlowTest : public CPreviewTaskTest {
protected:
    void SetUp() override
    {
        CPreviewTaskTest::SetUp();
        g_RootTask.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
        // The replaced source is kept so that TearDown can put it back; the global must not go on
        // pointing at this fixture's member once the fixture is destroyed.
        previous = SetCharacterPreviewSource(&source);
        for (CTaskNode* node : std::initializer_list<CTaskNode*>{&g_CharacterPreviewTask, &g_DelayedMessageTask, &router,
                                                                 &game, &graphics, &menu, &make, &picker, &scene, &ui,
                                                                 &environment, &events, &actors})
            Attach(g_RootTask, *node);
        // The event number doubles as the sub id of the delivered message, so Of(events,
        // kEventSceneMakeShown.nEvent) finds exactly the deliveries of that event.
        for (S_EVENT_ID event : {kEventSceneSelectToMake, kEventSceneMakeShown, kEventSceneMakeToSelect})
            g_EventBus.Subscribe(event, S_TASK_MESSAGE(kEventProbe, TASK_KIND_DATA, int32_t(event.nEvent)), 1);
    }
    void TearDown() override
    {
        // The preview task is a global shared by all tests. OnDestroy alone keeps the selected
        // slot and the family name, so ForgetAccount and the cleared make actor id are needed to
        // keep one test's choices out of the next.
        g_CharacterPreviewTask.OnDestroy();
        g_CharacterPreviewTask.ForgetAccount();
        g_CharacterPreviewTask.SetMakeActorId(0);
        CPreviewTaskTest::TearDown();
        SetCharacterPreviewSource(previous);
    }
    // Null when no task stands at the preset's address, which the tests use as proof that a preset
    // is gone.
    CPresetCharacterTask* Preset(int32_t n)
    {
        return dynamic_cast<CPresetCharacterTask*>(g_RootTask.FindTask(CPresetCharacterTask::AddressOf(n)));
    }
    // The make scene loaded and the preset picker taking input (state 36).
    void OpenPicker()
    {
        Send(TASK_KIND_STATE, CCharacterPreviewTask::PREVIEW_STATE_LOAD_MAKE);
        // Exactly one load may have been asked for by now, so a test can call this once unless it
        // empties source.loaded first. A failed ASSERT here leaves only this helper; the calling
        // test goes on.
        ASSERT_EQ(1u, source.loaded.size());
        // The message the task left with the source is its own notice of a finished load. Sending
        // it back by hand plays the part of the graphics task.
        SendTaskMessage(source.loaded[0]);
        RunTo(31);
        Send(TASK_KIND_STATE, 32);
        RunTo(CCharacterPreviewTask::PREVIEW_STATE_PICKING);
        ASSERT_EQ(CCharacterPreviewTask::PREVIEW_STATE_PICKING, g_CharacterPreviewTask.GetState());
    }

    CFakePreviewSource source;
    ICharacterPreviewSource* previous = nullptr;
    CRecordingNode router{kTaskRequestRouter, nullptr, "router"};
    CRecordingNode game{kTaskGameState, nullptr, "game"};
    CRecordingNode graphics{kTaskGraphics, nullptr, "graphics"};
    CRecordingNode menu{kTaskMainMenu, nullptr, "menu"};
    CRecordingNode make{kTaskMenuCharacterMake, nullptr, "make"};
    CRecordingNode picker{kPicker, nullptr, "picker"};
    CRecordingNode scene{kTaskSceneEvents, nullptr, "scene"};
    CRecordingNode ui{kTaskUIManager, nullptr, "ui"};
    CRecordingNode environment{kTaskEnvironment, nullptr, "environment"};
    CRecordingNode events{kEventProbe, nullptr, "events"};
    CRecordingNode actors{kTaskActors, nullptr, "actors"};
};

TEST_F(CharacterMakeFlowTest, TheMakeFlowLoadsScene998Variant1AndShowsTheEightPresets)
{
    Send(TASK_KIND_STATE, 17);
    EXPECT_EQ((std::vector<int>{17, 18}), RunTo(18));
    EXPECT_EQ(1u, Of(events, kEventSceneSelectToMake.nEvent).size());

    // A nonzero id is set beforehand so that the 0 read after state 27 proves a reset and not just
    // an untouched value.
    g_CharacterPreviewTask.SetMakeActorId(4);
    Send(TASK_KIND_STATE, 27);
    EXPECT_EQ(0, g_CharacterPreviewTask.GetMakeActorId());
    EXPECT_EQ(1, g_CharacterPreviewTask.GetSelectCameraMode());
    ASSERT_EQ(1u, source.loaded.size());
    // The load notice carries state 28, so delivering it is what moves the task on from the load.
    EXPECT_EQ(28, source.loaded[0].nSubId);
    Frame();
    // Just the newest message with sub id 0 is examined, so earlier ones do not disturb the check.
    const std::vector<S_TASK_MESSAGE> load = Of(graphics, 0);
    ASSERT_FALSE(load.empty());
    EXPECT_EQ(TASK_KIND_DATA, load.back().nKind);
    EXPECT_EQ(998, load.back().anParam[0]);
    EXPECT_EQ(1, load.back().anParam[1]);

    // Emptied before the load notice so that the azimuth count below covers only what the loaded
    // scene does.
    source.log.clear();
    SendTaskMessage(source.loaded[0]);
    EXPECT_EQ((std::vector<int>{28, 29, 30, 31}), RunTo(31));
    for (int32_t n = 1; n <= 8; ++n) {
        ASSERT_NE(nullptr, Preset(n)) << n;
        EXPECT_EQ(CPresetCharacterTask::PRESET_STATE_STANDING, Preset(n)->GetState());
        // Presets are numbered from 1 but the tables start at 0: preset 1 takes its look from
        // entry 0 and preset 8 from entry 7.
        EXPECT_EQ(g_aCharacterPresets[n - 1].nLookTone, source.looks[n][LOOK_TONE]);
        EXPECT_EQ(g_aPresetHeightSliders[n - 1].nHeightSlider, source.looks[n][LOOK_HEIGHT_SLIDER]);
    }
    // Both ends count, so these are 18 characters, from 0x1000 to 0x1011.
    for (uint32_t id = 4096; id <= 4113; ++id)
        EXPECT_TRUE(source.HasCharacter(id)) << id;
    EXPECT_EQ(1u, source.Lines("azimuth 5532").size());
    const std::vector<S_TASK_MESSAGE> open = Of(menu, kMenuOpenMake);
    ASSERT_EQ(1u, open.size());
    EXPECT_EQ(1, open[0].anParam[0]);   // the account has no character yet
    EXPECT_EQ(1u, Of(events, kEventSceneMakeShown.nEvent).size());

    Send(TASK_KIND_STATE, 32);
    // State 32 leads straight to 36, passing over 33, which is where the closing of the make scene
    // starts.
    EXPECT_EQ((std::vector<int>{32, 36}), RunTo(36));
    Frame();
    EXPECT_EQ(1u, Of(picker, kPickerEnable).size());
}

TEST_F(CharacterMakeFlowTest, ChoosingAPresetFadesItOutMovesTheCameraAndShowsTheMakePanel)
{
    OpenPicker();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_CHOOSE_PRESET, 4);
    // The choice is taken while the message is handled; no frame has run yet.
    EXPECT_EQ(4, g_CharacterPreviewTask.GetMakeActorId());
    Frame();
    for (int32_t n = 1; n <= 8; ++n)
        EXPECT_EQ(n == 4, Preset(n) != nullptr) << n;
    // Eight presets less the chosen one leaves seven actors to remove.
    EXPECT_EQ(7u, source.Lines("remove-actor").size());

    Frame();
    EXPECT_EQ(CPresetCharacterTask::PRESET_STATE_FADING_OUT, Preset(4)->GetState());
    EXPECT_EQ(std::vector<std::string>{"target 4 0"}, source.Lines("target"));
    // The test sets the opacity itself to mark the end of a fade. At 0 the chosen preset can be
    // moved to the make point, and at 1 further down it counts as shown.
    source.opacity[4] = 0.0f;
    EXPECT_EQ((std::vector<int>{36, 37}), RunTo(37));
    Frame();
    EXPECT_EQ(CPresetCharacterTask::PRESET_STATE_AT_MAKE_POINT, Preset(4)->GetState());
    EXPECT_EQ(1u, source.Lines("fade-in 4").size());
    // The camera move leaves a notice with the source. Until that is sent back the task stays in
    // 37, so the panel waits for the camera and not for the fade.
    ASSERT_EQ(1u, source.cameraNotice.size());
    source.opacity[4] = 1.0f;
    Frame();
    EXPECT_EQ(CPresetCharacterTask::PRESET_STATE_SHOWN, Preset(4)->GetState());

    // The camera stands at the make point: the make window shows its panel.
    SendTaskMessage(source.cameraNotice[0]);
    EXPECT_EQ((std::vector<int>{37, 38}), RunTo(38));
    Frame();
    EXPECT_EQ(1u, Of(make, kShowMakePanel).size());
}

TEST_F(CharacterMakeFlowTest, ChoosingOutsideThePickerOrWithoutAPresetNumberDoesNothing)
{
    OpenPicker();
    // The first two cases give a valid preset in a state other than 36. The other three are in the
    // picker state with numbers outside 1 to 8: 0, 9 and -1.
    const struct {
        int16_t state;
        int32_t preset;
    } cases[] = {{30, 4}, {38, 4}, {36, 0}, {36, 9}, {36, -1}};
    for (const auto& c : cases) {
        Send(TASK_KIND_STATE, c.state);
        Frame();
        Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_CHOOSE_PRESET, c.preset);
        // Two frames, because a valid choice shows its effects in steps: the other presets vanish
        // in the first frame and the fade-out starts in the second. All cases share one scene, so
        // a preset lost in one case would also fail the later ones.
        Frame();
        Frame();
        EXPECT_EQ(0, g_CharacterPreviewTask.GetMakeActorId()) << c.state << " " << c.preset;
        for (int32_t n = 1; n <= 8; ++n) {
            ASSERT_NE(nullptr, Preset(n)) << c.state << " " << c.preset << " " << n;
            EXPECT_EQ(CPresetCharacterTask::PRESET_STATE_STANDING, Preset(n)->GetState());
        }
    }
}

TEST_F(CharacterMakeFlowTest, HoverTintsOnePresetAndSelectionPulsesIt)
{
    OpenPicker();
    source.log.clear();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_HOVER_PRESET, 2);
    EXPECT_EQ(2, g_CharacterPreviewTask.GetHighlightedPreset());
    // Each of the two operations writes both effects for all eight presets, switching the effect
    // on for one and off for the rest. That is how the previous highlight gets cleared.
    EXPECT_EQ(8u, source.Lines("pulse").size());
    EXPECT_EQ(std::vector<std::string>{"tint 2 on 3"}, source.Lines("tint 2"));
    EXPECT_EQ(std::vector<std::string>{"tint 5 off"}, source.Lines("tint 5"));

    source.log.clear();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_HIGHLIGHT_PRESET, 2);
    EXPECT_EQ(std::vector<std::string>{"pulse 2 on 20 4 15"}, source.Lines("pulse 2"));
    EXPECT_EQ(std::vector<std::string>{"pulse 7 off 20 0 20"}, source.Lines("pulse 7"));
    EXPECT_EQ(8u, source.Lines("tint").size());

    // Hovering the highlighted, pulsing preset again selects it again; outside the picker
    // nothing changes.
    source.log.clear();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_HOVER_PRESET, 2);
    EXPECT_EQ(std::vector<std::string>{"pulse 2 on 20 4 15"}, source.Lines("pulse 2"));
    Send(TASK_KIND_STATE, 38);
    // Cleared after the state change, so the empty log speaks for the hover message alone.
    source.log.clear();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_HOVER_PRESET, 5);
    EXPECT_TRUE(source.log.empty());
}

TEST_F(CharacterMakeFlowTest, TheCreateRequestNeedsASelectedSlotAndItsReplyGoesToTheMenu)
{
    // No slot has been selected yet, so the operation must end without a request.
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_CREATE);
    EXPECT_TRUE(Of(router, CCharacterPreviewTask::REQUEST_CREATE_CHARACTER).empty());

    // Slot 1 is given character id 0, an empty slot, and can still be selected for the new
    // character.
    source.ids[1] = 0;
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT, 1);
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_CREATE);
    const std::vector<S_TASK_MESSAGE> create = Of(router, CCharacterPreviewTask::REQUEST_CREATE_CHARACTER);
    ASSERT_EQ(1u, create.size());
    // Words 0 to 3 are the return address for the reply: class, id, message kind and operation.
    // The reply sent below has just that form.
    EXPECT_EQ(kTaskCharacterPreview.nClassCode, create[0].anParam[0]);
    EXPECT_EQ(kTaskCharacterPreview.nId, create[0].anParam[1]);
    EXPECT_EQ(TASK_KIND_DATA, create[0].anParam[2]);
    EXPECT_EQ(CCharacterPreviewTask::PREVIEW_OP_CREATE_REPLY, create[0].anParam[3]);

    // The second word is the result; the menu gets it in word 6.
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_CREATE_REPLY, 0, 1);
    Frame();
    const std::vector<S_TASK_MESSAGE> result = Of(menu, kMenuCreateResult);
    ASSERT_EQ(1u, result.size());
    EXPECT_EQ(1, result[0].anParam[6]);

    // After a made character: the make scene closes and select comes back with word 1.
    Send(TASK_KIND_STATE, 33);
    EXPECT_EQ((std::vector<int>{33, 34}), RunTo(34));
    EXPECT_EQ(1u, Of(events, kEventSceneMakeToSelect.nEvent).size());
}

TEST_F(CharacterMakeFlowTest, TheSlotAndFamilyChosenInCharacterSelectOutliveTheSceneChangeToMake)
{
    source.ids[1] = 0;
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT, 1);
    // The name is written directly into the task's own buffer, and the reads after the scene
    // change go to the same buffer.
    std::wcscpy(g_CharacterPreviewTask.GetFamilyNameBuffer(), L"Anel");
    // The root task's scene change resets the tree: the kept preview task is destroyed in place.
    g_CharacterPreviewTask.OnDestroy();
    OpenPicker();
    EXPECT_EQ(1, g_CharacterPreviewTask.GetSelectedSlot());
    EXPECT_EQ(std::wstring(L"Anel"), g_CharacterPreviewTask.GetFamilyNameBuffer());
    // No slot is selected again before this, so the request can only come from the slot kept
    // through OnDestroy.
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_CREATE);
    EXPECT_EQ(1u, Of(router, CCharacterPreviewTask::REQUEST_CREATE_CHARACTER).size());
}

TEST_F(CharacterMakeFlowTest, TheSelectCameraModeFollowsOperations15And16)
{
    // Mode 2 is sent first so that the following return to 1 is a real change, whatever the mode
    // was at the start.
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT_CAMERA_2);
    EXPECT_EQ(2, g_CharacterPreviewTask.GetSelectCameraMode());
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT_CAMERA_1);
    EXPECT_EQ(1, g_CharacterPreviewTask.GetSelectCameraMode());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
