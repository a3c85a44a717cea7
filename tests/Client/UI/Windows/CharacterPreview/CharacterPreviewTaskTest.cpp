// The character preview task's select scene with a fake source and recording nodes for the game
// state, the request router, the graphics task, the main-menu panel, the select window and the
// tasks the scene activation switches on: the select flow, deletion, entering the world, slot
// choice and the list time-out, and the slot characters' moves and idle motions.
#include "Client/Base/DelayedMessageTask.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/UI/Windows/CharacterPreview/CharacterPreviewTask.h"
#include "Client/UI/Windows/CharacterPreview/SlotCharacterTask.h"
#include "FakePreviewSource.h"
#include "PreviewTaskTestSupport.h"


#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The characters of slots 0 and 2. Slot 1 stays empty between them, so the tests also cover a gap
// in the list.
constexpr uint32_t kFirst = 0x5101;
constexpr uint32_t kSecond = 0x5103;
constexpr int32_t kMenuOpenSelect = 0x50020;
constexpr int32_t kMenuDeleteResult = 0x50023;
constexpr int32_t kMenuSelectResult = 0x50026;
constexpr int32_t kSelectRefresh = 0x5003B;
constexpr S_TASK_ADDRESS kEventProbe{kProbeClass, 12};

// The router as the preview task meets it: the delete request's block is read while it is sent.
class CRouterProbe : public CRecordingNode {
public:
    CRouterProbe() : CRecordingNode(kTaskRequestRouter, nullptr, "router") {}
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        // Word 4 holds the address of the sender's block. The fields and the name are copied out
        // during the call because the block need not outlive it; a request without a block is just
        // recorded.
        if (msg.nSubId == CCharacterPreviewTask::REQUEST_DELETE_CHARACTER && msg.anParam[4] != 0) {
            const auto* block = reinterpret_cast<const S_REQUEST_NAME_BLOCK*>(msg.anParam[4]);
            // The field called unused does carry a value in this request: the delete test expects
            // 2 in it.
            deleteKind = block->unused;
            deleteCharacter = block->value1;
            deleteName = block->name != nullptr ? block->name : L"";
        }
        // The message is still recorded, so Of(router, ...) works as with any other recording
        // node.
        return CRecordingNode::OnMessage(msg);
    }
    int32_t deleteKind = 0;
    int32_t deleteCharacter = 0;
    std::wstring deleteName;
};

// Sets up the global preview task with two characters and recording nodes around it. OpenScene
// plays the replies of the router and the graphics task to reach the select scene; from there the
// tests send operations and compare node messages, source log and slot tasks.
class CharacterPreviewTaskTest : public CPreviewTaskTest {
protected:
    void SetUp() override
    {
        CPreviewTaskTest::SetUp();
        g_RootTask.SetFlags(TASK_FLAG_UPDATE | TASK_FLAG_DRAW);
        previous = SetCharacterPreviewSource(&source);
        source.ids[0] = kFirst;
        source.ids[2] = kSecond;
        // Slot 2 has the larger order value, 9 against 4, which makes it the one CSelectingWindow
        // picks.
        source.order[0] = 4;
        source.order[2] = 9;
        source.characters = {kFirst, kSecond};
        for (CTaskNode* node : std::initializer_list<CTaskNode*>{&g_CharacterPreviewTask, &g_DelayedMessageTask, &router,
                                                                 &game, &graphics, &menu, &select, &scene, &ui,
                                                                 &environment, &events})
            Attach(g_RootTask, *node);
        // Every event arrives at the probe as a data message with the event number as its sub id.
        for (S_EVENT_ID event : {kEventSceneSelectShown, kEventSceneSelectAfterMake, kEventSceneSelectToWorld})
            g_EventBus.Subscribe(event, S_TASK_MESSAGE(kEventProbe, TASK_KIND_DATA, int32_t(event.nEvent)), 1);
    }
    void TearDown() override
    {
        // The task is a global, so its scene and then its account data are dropped between tests,
        // before the source belonging to this fixture is replaced by the previous one.
        g_CharacterPreviewTask.OnDestroy();
        g_CharacterPreviewTask.ForgetAccount();
        CPreviewTaskTest::TearDown();
        SetCharacterPreviewSource(previous);
    }

    // The select scene as the list reply and the loaded scene leave it, in state 8.
    void OpenScene()
    {
        Send(TASK_KIND_STATE, 1, 0);
        // The words are those of a good list reply: the echoed word 0, then result 1. Any other
        // result would keep the task from going on to the load in state 4.
        Send(TASK_KIND_STATE, 3, 0, 1);
        RunTo(4);
        // Requires exactly one load since source.loaded was last empty, so a test that opens the
        // scene twice must clear that list in between. A failure ends this helper but not the
        // calling test.
        ASSERT_EQ(1u, source.loaded.size());
        SendTaskMessage(source.loaded[0]);
        RunTo(8);
        ASSERT_EQ(8, g_CharacterPreviewTask.GetState());
    }
    // Null for an empty slot and for one whose character task has been removed.
    CSlotCharacterTask* SlotTask(int slot)
    {
        return dynamic_cast<CSlotCharacterTask*>(g_RootTask.FindTask(CSlotCharacterTask::AddressOf(slot)));
    }

    CFakePreviewSource source;
    ICharacterPreviewSource* previous = nullptr;
    CRouterProbe router;
    CRecordingNode game{kTaskGameState, nullptr, "game"};
    CRecordingNode graphics{kTaskGraphics, nullptr, "graphics"};
    CRecordingNode menu{kTaskMainMenu, nullptr, "menu"};
    CRecordingNode select{kTaskMenuCharacterSelect, nullptr, "select"};
    CRecordingNode scene{kTaskSceneEvents, nullptr, "scene"};
    CRecordingNode ui{kTaskUIManager, nullptr, "ui"};
    CRecordingNode environment{kTaskEnvironment, nullptr, "environment"};
    CRecordingNode events{kEventProbe, nullptr, "events"};
};

TEST_F(CharacterPreviewTaskTest, TheSelectFlowAsksForTheListLoadsScene998AndShowsTheSlots)
{
    Send(TASK_KIND_STATE, 1, 0);
    // The whole log is compared, so both the calls and their order count, and they must all happen
    // while state 1 is being entered.
    EXPECT_EQ((std::vector<std::string>{"clear", "reset-selection", "scene-flag"}), source.log);
    ASSERT_EQ(1u, game.received.size());
    EXPECT_EQ(TASK_KIND_NONE, game.received[0].nKind);
    const std::vector<S_TASK_MESSAGE> list = Of(router, CCharacterPreviewTask::REQUEST_CHARACTER_LIST);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(TASK_KIND_DATA, list[0].nKind);
    // The first four words tell the router how to answer: class, id, kind and sub id. The kind is
    // a state, so the reply itself puts the task into state 3.
    EXPECT_EQ(kTaskCharacterPreview.nClassCode, list[0].anParam[0]);
    EXPECT_EQ(kTaskCharacterPreview.nId, list[0].anParam[1]);
    EXPECT_EQ(TASK_KIND_STATE, list[0].anParam[2]);
    EXPECT_EQ(3, list[0].anParam[3]);
    EXPECT_TRUE(g_CharacterPreviewTask.HasListTimeout());
    EXPECT_EQ((std::vector<int>{1, 2}), RunTo(2));

    // The router's reply: state 3 with the echoed word and result 1.
    Send(TASK_KIND_STATE, 3, 0, 1);
    // The reply stops the time-out at once, before a frame runs; otherwise it could still fire in
    // the middle of the scene load.
    EXPECT_FALSE(g_CharacterPreviewTask.HasListTimeout());
    EXPECT_EQ((std::vector<int>{3, 4}), RunTo(4));
    ASSERT_FALSE(graphics.received.empty());
    EXPECT_EQ(TASK_KIND_NONE, graphics.received[0].nKind);
    ASSERT_EQ(1u, source.loaded.size());
    EXPECT_EQ(kTaskCharacterPreview.nClassCode, source.loaded[0].nClassCode);
    EXPECT_EQ(TASK_KIND_STATE, source.loaded[0].nKind);
    // The finished load is reported as state 5, which starts the run 5, 6, 7, 8 below.
    EXPECT_EQ(5, source.loaded[0].nSubId);
    Frame();
    Frame();
    const std::vector<S_TASK_MESSAGE> load = Of(graphics, 0);
    ASSERT_FALSE(load.empty());
    EXPECT_EQ(TASK_KIND_DATA, load.back().nKind);
    EXPECT_EQ(998, load.back().anParam[0]);
    // Select and make share scene 998 and differ in the variant: 2 here, 1 for make.
    EXPECT_EQ(2, load.back().anParam[1]);

    // The graphics task reports the scene loaded: the slot characters, the activation, the
    // windows, the fade-in event.
    source.log.clear();
    SendTaskMessage(source.loaded[0]);
    EXPECT_EQ((std::vector<int>{5, 6, 7, 8}), RunTo(8));
    ASSERT_NE(nullptr, SlotTask(0));
    EXPECT_EQ(nullptr, SlotTask(1));
    ASSERT_NE(nullptr, SlotTask(2));
    // Both characters are set up before the scene is reset and activated. The empty slot 1 gets
    // neither a call nor a task.
    EXPECT_EQ((std::vector<std::string>{"set-up 0", "set-up 2", "scene-reset", "activate", "azimuth 0"}), source.log);
    EXPECT_EQ(1u, Of(menu, kMenuOpenSelect).size());
    EXPECT_EQ(1u, Of(select, kSelectRefresh).size());
    ASSERT_EQ(2u, environment.received.size());
    EXPECT_EQ(5, environment.received[0].nSubId);
    EXPECT_EQ(8, environment.received[0].anParam[0]);
    EXPECT_EQ(4, environment.received[1].nSubId);
    EXPECT_EQ(1, environment.received[1].anParam[0]);
    EXPECT_EQ(1u, Of(events, kEventSceneSelectShown.nEvent).size());
    // The plain recording node does not answer the refresh with a selection, so the task must not
    // pick a slot by itself.
    EXPECT_EQ(CCharacterPreviewTask::kNoSlot, g_CharacterPreviewTask.GetSelectedSlot());
}

// The select window as the task meets it: its refresh selects the slot with the larger order
// value and tells the task at once (operation 0), as the window's radio group does.
class CSelectingWindow : public CRecordingNode {
public:
    CSelectingWindow() : CRecordingNode(kTaskMenuCharacterSelect, nullptr, "select") {}
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        if (msg.nKind == TASK_KIND_DATA && msg.nSubId == kSelectRefresh)
            g_CharacterPreviewTask.HandleMessage(
                S_TASK_MESSAGE(kTaskCharacterPreview, TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT, 2));
        return CRecordingNode::OnMessage(msg);
    }
};

TEST_F(CharacterPreviewTaskTest, TheSlotTheWindowSelectsOnOpeningIsTheOneThatEntersTheWorld)
{
    // The plain select node has the same address, so it has to leave the tree before the window
    // takes its place.
    select.Detach();
    CSelectingWindow window;
    Attach(g_RootTask, window);
    OpenScene();
    EXPECT_EQ(2, g_CharacterPreviewTask.GetSelectedSlot());
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_ENTER_WORLD);
    const std::vector<S_TASK_MESSAGE> requests = Of(router, CCharacterPreviewTask::REQUEST_ENTER_WORLD);
    ASSERT_EQ(1u, requests.size());
    // Slot 2 holds kSecond, so this id shows that the slot chosen during opening was kept.
    EXPECT_EQ(TaskPayloadWord(kSecond), requests[0].anParam[4]);
}

TEST_F(CharacterPreviewTaskTest, AListReplyOtherThanOneGoesToTheGameStatesErrorPath)
{
    Send(TASK_KIND_STATE, 1, 0);
    RunTo(2);
    // Entering state 1 already sent the game state a message; clearing it leaves just the error
    // report to count.
    game.received.clear();
    Send(TASK_KIND_STATE, 3, 0, 2004);
    ASSERT_EQ(1u, game.received.size());
    EXPECT_EQ(TASK_KIND_DATA, game.received[0].nKind);
    EXPECT_EQ(0, game.received[0].nSubId);
    EXPECT_EQ(2004, game.received[0].anParam[0]);
    // The last state seen is still 3, so a refused list does not lead on to the scene load.
    EXPECT_EQ(3, RunTo(4, 4).back());
}

TEST_F(CharacterPreviewTaskTest, TheListTimeOutPostsCommand46WithText90010UnlessTheReplyCameFirst)
{
    // Eight frames of 0.02 seconds make 0.16, well past this limit, which is crossed in the third
    // frame at 0.06. A missing message in the replied pass is thus due to the reply and not to a
    // short wait.
    source.timeout = 0.05f;
    for (bool replied : {false, true}) {
        SCOPED_TRACE(replied);
        game.received.clear();
        // The second pass starts over on the same task after the first has timed out, so a new
        // request must arm the time-out again.
        Send(TASK_KIND_STATE, 1, 0);
        if (replied)
            Send(TASK_KIND_STATE, 3, 0, 1);
        for (int i = 0; i < 8; ++i)
            Frame(0.02f);
        const std::vector<S_TASK_MESSAGE> timeouts = Of(game, CCharacterPreviewTask::kTimeoutState);
        ASSERT_EQ(replied ? 0u : 1u, timeouts.size());
        if (!replied) {
            EXPECT_EQ(TASK_KIND_STATE, timeouts[0].nKind);
            EXPECT_EQ(90010, timeouts[0].anParam[0]);
        }
    }
}

TEST_F(CharacterPreviewTaskTest, ChoosingASlotMovesItsCharacterToTheFrontAndTheSameSlotAgainSendsNothing)
{
    OpenScene();
    CSlotCharacterTask* first = SlotTask(0);
    CSlotCharacterTask* second = SlotTask(2);
    ASSERT_TRUE(first && second);
    source.log.clear();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT, 2);
    EXPECT_EQ(2, g_CharacterPreviewTask.GetSelectedSlot());
    // Standing characters in state 0 are placed at once: slot 0 in the row, slot 2 in front.
    EXPECT_EQ(0, first->GetPosition());
    // A character in the row stands at the position of its slot number, and the selected one at 3.
    // With slot 2 chosen they are 0 and 3; after the change to slot 0 below they are 3 and 2.
    EXPECT_EQ(3, second->GetPosition());
    EXPECT_EQ(2u, source.Lines("place").size());

    source.log.clear();
    const size_t before = router.received.size();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT, 2);
    // The frames give the slot tasks a chance to act, so a move started late would also show up in
    // the log.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(source.log.empty());
    EXPECT_EQ(before, router.received.size());

    // Another slot: the standing characters fade out, are placed, and fade in.
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT, 0);
    // The preview actor of a slot is 32 plus the slot number, so these are slots 0 and 2. Setting
    // the opacity to 0 marks their fade-out as finished; the characters are placed only after
    // that.
    source.opacity[32] = 0.0f;
    source.opacity[34] = 0.0f;
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ((std::vector<std::string>{"target 32 0", "target 34 0"}), source.Lines("target"));
    EXPECT_EQ(2u, source.Lines("fade-in").size());
    EXPECT_EQ(3, first->GetPosition());
    EXPECT_EQ(2, second->GetPosition());
}

TEST_F(CharacterPreviewTaskTest, ADeleteReplyOfOneRemovesTheCharacterAndItsPreviewActorAndLeavesNoSlot)
{
    OpenScene();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT, 2);
    const wchar_t name[] = L"ab";
    // The name travels as a pointer in the payload word, so the local array has to stay alive
    // through the send.
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_DELETE, reinterpret_cast<TaskPayloadWord>(name));
    const std::vector<S_TASK_MESSAGE> requests = Of(router, CCharacterPreviewTask::REQUEST_DELETE_CHARACTER);
    ASSERT_EQ(1u, requests.size());
    // The reply operation sits in word 2 here, while the list and enter-world requests have the
    // message kind in that word and the target in word 3.
    EXPECT_EQ(CCharacterPreviewTask::PREVIEW_OP_DELETE_REPLY, requests[0].anParam[2]);
    EXPECT_EQ(2, router.deleteKind);
    EXPECT_EQ(int32_t(kSecond), router.deleteCharacter);
    EXPECT_EQ(L"ab", router.deleteName);
    // The slot is remembered until the reply, whose words are just 0 and the result and do not
    // name the character.
    EXPECT_EQ(2, g_CharacterPreviewTask.GetPendingDeleteSlot());

    source.log.clear();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_DELETE_REPLY, 0, 1);
    // The preview actor, 32 + 2 = 34, goes first and then the slot's character. Nothing else may
    // be touched.
    EXPECT_EQ((std::vector<std::string>{"remove-actor 34", "remove-slot 2"}), source.log);
    EXPECT_EQ(0u, source.characters.count(kSecond));
    // The slot's task is looked up after a frame has run, while the calls to the source were
    // already complete when the reply had been handled.
    Frame();
    EXPECT_EQ(nullptr, SlotTask(2));
    EXPECT_NE(nullptr, SlotTask(0));
    EXPECT_EQ(CCharacterPreviewTask::kNoSlot, g_CharacterPreviewTask.GetSelectedSlot());
    EXPECT_EQ(CCharacterPreviewTask::kNoSlot, g_CharacterPreviewTask.GetPendingDeleteSlot());
    const std::vector<S_TASK_MESSAGE> results = Of(menu, kMenuDeleteResult);
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(1, results[0].anParam[6]);
}

TEST_F(CharacterPreviewTaskTest, AFailedDeleteKeepsTheCharacterAndPassesTheResultToThePanel)
{
    OpenScene();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT, 0);
    const wchar_t name[] = L"ab";
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_DELETE, reinterpret_cast<TaskPayloadWord>(name));
    // Selecting the slot placed characters and filled the log; it is emptied so that it shows the
    // effect of the reply alone.
    source.log.clear();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_DELETE_REPLY, 0, 637);
    EXPECT_TRUE(source.log.empty());
    EXPECT_NE(nullptr, SlotTask(0));
    // Besides keeping its character, the slot stays selected, unlike after a successful delete.
    EXPECT_EQ(0, g_CharacterPreviewTask.GetSelectedSlot());
    const std::vector<S_TASK_MESSAGE> results = Of(menu, kMenuDeleteResult);
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(637, results[0].anParam[6]);
}

TEST_F(CharacterPreviewTaskTest, EnteringTheWorldSetsTheOwnPlayerAsksWith3081AndGoesFrom23To14)
{
    OpenScene();
    // Without a selected slot nothing is asked.
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_ENTER_WORLD);
    EXPECT_TRUE(Of(router, CCharacterPreviewTask::REQUEST_ENTER_WORLD).empty());

    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT, 2);
    source.log.clear();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_ENTER_WORLD);
    // The character becomes the own player when the operation is handled, without waiting for the
    // reply.
    EXPECT_EQ((std::vector<std::string>{"own " + std::to_string(kSecond)}), source.log);
    const std::vector<S_TASK_MESSAGE> requests = Of(router, CCharacterPreviewTask::REQUEST_ENTER_WORLD);
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(TASK_KIND_STATE, requests[0].anParam[2]);
    // The answer is wanted as state 23, and word 4 names the character; the reply below brings the
    // same id back as its first word.
    EXPECT_EQ(23, requests[0].anParam[3]);
    EXPECT_EQ(TaskPayloadWord(kSecond), requests[0].anParam[4]);

    Send(TASK_KIND_STATE, 23, TaskPayloadWord(kSecond), 1);
    const std::vector<S_TASK_MESSAGE> results = Of(menu, kMenuSelectResult);
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(1, results[0].anParam[6]);
    // From 23 the task goes directly to 14, and the menu has already been given the result in word
    // 6.
    EXPECT_EQ((std::vector<int>{23, 14}), RunTo(14));
}

TEST_F(CharacterPreviewTaskTest, TheWalkOutSendsTheChosenCharacterTowardTheCameraAndRemovesTheOthers)
{
    OpenScene();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_TO_WORLD);
    Frame();
    Frame();
    EXPECT_EQ(8, g_CharacterPreviewTask.GetState()) << "no slot chosen: no walk";

    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_SELECT, 0);
    source.log.clear();
    Send(TASK_KIND_DATA, CCharacterPreviewTask::PREVIEW_OP_TO_WORLD);
    RunTo(25);
    EXPECT_EQ(CSlotCharacterTask::SLOT_STATE_WALKING, SlotTask(0)->GetState());
    // Actor 32 belongs to slot 0, and it is the only one given a motion.
    EXPECT_EQ((std::vector<std::string>{"motion 32 59 8 0 1"}), source.Lines("motion"));
    // The removal goes through every slot but the chosen one, so slot 1 is named although it is
    // empty.
    EXPECT_EQ((std::vector<std::string>{"remove-slot 1", "remove-slot 2"}), source.Lines("remove-slot"));
    EXPECT_EQ(1u, Of(events, kEventSceneSelectToWorld.nEvent).size());
    EXPECT_EQ(25, g_CharacterPreviewTask.GetState());
}

TEST_F(CharacterPreviewTaskTest, ASlotCharactersIdleMotionStartsFiveToFifteenSecondsAfterSetUpAndAgainAfterEach)
{
    struct S_CASE {
        int32_t random;   // the draw of RandomInt(10000); RandomInt(1) draws min(random, 1)
        int seconds;      // the whole seconds before the motion
        int32_t motion;
    };
    // The lowest and the highest draw. The wait is 5000 ms plus the draw, so 0 gives 5 seconds and
    // 10000 gives 15; the upper limit itself can be drawn. The motion is 320 plus a draw of 0 or
    // 1, which gives 320 and 321.
    for (const S_CASE& c : {S_CASE{0, 5, 320}, S_CASE{10000, 15, 321}}) {
        SCOPED_TRACE(c.seconds);
        // The second case needs a fresh scene: the task is reset and the list of loads emptied,
        // because OpenScene accepts exactly one load.
        g_CharacterPreviewTask.OnDestroy();
        g_CharacterPreviewTask.ForgetAccount();
        source.loaded.clear();
        // Set before the scene opens, because the first waiting time is drawn when the characters
        // are set up.
        source.random = c.random;
        OpenScene();
        source.log.clear();
        // One frame short of the wait, 4 or 14 seconds, nothing may have moved yet. The two frames
        // after the check carry the time past the limit.
        for (int i = 0; i < c.seconds - 1; ++i)
            Frame(1.0f);
        EXPECT_TRUE(source.Lines("motion").empty());
        Frame(1.0f);
        Frame(1.0f);
        // Both characters get the same draws from the fake source, so they start the same motion
        // at the same time.
        const std::string expected = " " + std::to_string(c.motion) + " 6 0 0";
        EXPECT_EQ((std::vector<std::string>{"motion 32" + expected, "motion 34" + expected}), source.Lines("motion"));
        // A new wait is already running once the motion has started; without it the character
        // would move just once.
        EXPECT_TRUE(SlotTask(0)->HasIdleTimer());
        source.log.clear();
        // One second more than the wait is enough for a second motion but too short for a third,
        // so the two lines are one for each character.
        for (int i = 0; i < c.seconds + 1; ++i)
            Frame(1.0f);
        EXPECT_EQ(2u, source.Lines("motion").size());
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
