// The effect-command task on its own: the instance pool (limits, eviction, fading, options,
// handles, a failed allocation), the commands it runs itself, the data tables, the fade timer,
// the ambient channels and the effect instances. Cameras come from a camera task of the test,
// sounds and effect objects from fakes.
#include "AllocationCeiling.h"
#include "EffectActorFakes.h"
#include "EffectTaskSupport.h"

#include "Client/Data/UserOptions.h"
#include "Client/Base/GameClock.h"
#include "Client/Base/TaskMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace CALYXO_TEST_FILE {

using namespace effect_test;

namespace {

// A null pool stands for an allocation that failed, without using up any real memory.
class CFailingPoolTask : public CEffectCommandTask {
protected:
    CEffectInstance* AllocatePool(uint32_t) override { return nullptr; }
};

// A stream over a file's bytes that claims another size, as a damaged index would; it may also
// be one that cannot tell how many bytes it holds.
class CClaimingStream : public CMemoryBlockInputStream {
public:
    CClaimingStream(const std::vector<uint8_t>& bytes, uint32_t claim, bool knowsItsBytes)
        : CMemoryBlockInputStream(bytes.data(), static_cast<uint32_t>(bytes.size())), m_nClaim(claim),
          m_bKnowsItsBytes(knowsItsBytes)
    {
    }
    // Only the reported size is false; the base class still holds the real bytes.
    uint32_t GetSize() override { return m_nClaim; }
    // When the stream is not to know its bytes, this returns false before the base class is asked,
    // so the caller's variable is left unset.
    bool GetBytesLeft(uint64_t* left) override { return m_bKnowsItsBytes && CMemoryBlockInputStream::GetBytesLeft(left); }

private:
    uint32_t m_nClaim;
    bool m_bKnowsItsBytes;
};

// The memory files with one file whose stream claims a size; counts the streams left open.
class CClaimingFiles : public CMemoryFiles {
public:
    CSizedInputStream* Open(uint32_t id) override
    {
        const auto it = files.find(id);
        if (it == files.end())
            return nullptr;
        // Counted after the lookup, so a missing file does not look like a stream left open. Close
        // takes the count down and deletes the stream.
        ++nOpen;
        if (id == nClaimedId)
            return new CClaimingStream(it->second, nClaim, bKnowsItsBytes);
        return new CMemoryBlockInputStream(it->second.data(), static_cast<uint32_t>(it->second.size()));
    }
    void Close(CSizedInputStream* stream) override
    {
        --nOpen;
        delete stream;
    }
    uint32_t nClaimedId = 0;
    uint32_t nClaim = 0;
    bool bKnowsItsBytes = true;
    int nOpen = 0;
};

// Each test starts with a task that has been reset, with the effects option on and an empty posted
// queue. Option bytes and queue are global, so they are put back or emptied afterwards.
class EffectTask : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_BackBuffer.width = 800;
        m_BackBuffer.height = 600;
        AddEffectTables(m_Files);
        // The cameras are set up before the effect task, which advances nothing while its slot has
        // no camera.
        m_Cameras.SetFileDataManager(&m_Files);
        static_cast<CTaskNode&>(m_Cameras).HandleMessage(S_TASK_MESSAGE(kTaskCamera, TASK_KIND_NONE, 0));
        m_nSavedEffects = g_UserOptions.OptionBytes[kEffectsOptionByte];
        m_nSavedCount = g_UserOptions.OptionBytes[kEffectCountOptionByte];
        g_UserOptions.OptionBytes[kEffectsOptionByte] = 1;
        PostedQueueClear();
        m_pTask.reset(MakeTask());
        ASSERT_EQ(1, m_pTask->Reset());
    }
    void TearDown() override
    {
        // The task is ended while the sounds, graphics and families it points to still exist.
        m_pTask->OnDestroy();
        m_pTask.reset();
        m_Cameras.OnDestroy();
        g_UserOptions.OptionBytes[kEffectsOptionByte] = m_nSavedEffects;
        g_UserOptions.OptionBytes[kEffectCountOptionByte] = m_nSavedCount;
        PostedQueueClear();
    }
    // Connects a new task, or the one passed in, to the fixture's fakes. The caller takes
    // ownership of the returned pointer, and Reset is still to be called.
    CEffectCommandTask* MakeTask(CEffectCommandTask* task = nullptr)
    {
        if (!task)
            task = new CEffectCommandTask;
        task->SetFileDataManager(&m_Files);
        task->SetSounds(&m_Sounds);
        task->SetGraphics(&m_Graphics);
        task->SetFamilies(&m_Families);
        task->SetCameraTask(&m_Cameras);
        task->SetCameraSlot(0);
        return task;
    }
    void Frame(float dt)
    {
        // UpdateState takes no argument; it gets the time through these globals, in seconds and in
        // sixtieths of a second. A step of 0.5 is stored as 0.5 and 30.
        g_afFrameDelta[0] = dt;
        g_afFrameDelta[1] = dt * 60.0f;
        m_pTask->UpdateState();
    }
    int Command(int32_t n, TaskPayloadWord p0 = 0, TaskPayloadWord p1 = 0, TaskPayloadWord p2 = 0)
    {
        // Carries three parameters at most; commands 66 and 37 need four, so their tests build the
        // message themselves.
        S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, n, p0, p1, p2);
        return m_pTask->HandleMessage(msg);
    }
    int Count(const std::string& entry) const
    {
        return static_cast<int>(std::count(m_Sounds.log.begin(), m_Sounds.log.end(), entry));
    }
    // Sends a fresh live instance's element a stop, so that it finishes.
    static void Finish(CEffectInstance* instance) { CFakeEffectGraphics::Element(instance)->m_bStopped = true; }

    CFakeGraphicsState m_BackBuffer;
    CMemoryFiles m_Files;
    CFakeSounds m_Sounds;
    CFakeEffectGraphics m_Graphics;
    CNoFamilies m_Families;
    CCameraTask m_Cameras;
    // Declared after the objects it points to, so that it is destroyed before them.
    std::unique_ptr<CEffectCommandTask> m_pTask;
    uint8_t m_nSavedEffects = 0;
    uint8_t m_nSavedCount = 0;
};

} // namespace

// ---- Pool

TEST_F(EffectTask, AFullCategoryOfPriorityFiveRefusesFiveAndEvictsItsOldestForSix)
{
    // Three live effects fill category 1. The fourth request has the same priority as those there,
    // and an equal priority evicts nothing, so it is refused.
    const uint32_t a = m_pTask->CreateEffect(5, 1), b = m_pTask->CreateEffect(5, 1), c = m_pTask->CreateEffect(5, 1);
    ASSERT_EQ((std::vector<uint32_t>{1, 2, 3}), (std::vector<uint32_t>{a, b, c}));
    EXPECT_EQ(3, m_pTask->GetCategoryCount(1));
    EXPECT_EQ(0u, m_pTask->CreateEffect(5, 1));
    // The refused request used up no number, so this handle is 4 and not 5.
    EXPECT_EQ(4u, m_pTask->CreateEffect(6, 1));
    EXPECT_EQ(nullptr, m_pTask->FindEffect(a));
    EXPECT_NE(nullptr, m_pTask->FindEffect(b));
    // The evicted effect is no longer found by its handle but still fades out. It has left the
    // category's count, so b, c and the new one make three again.
    EXPECT_EQ(1u, m_pTask->GetFadingCount());
    EXPECT_EQ(3, m_pTask->GetCategoryCount(1));
    // Another counter is not touched: category 2 (priority offset 1) fills its own.
    EXPECT_EQ(5u, m_pTask->CreateEffect(1, 2));
    EXPECT_EQ(1, m_pTask->GetCategoryCount(2));
}

TEST_F(EffectTask, TheTotalLimitIsOneHundredPlusTheEffectCountByte)
{
    const struct {
        uint8_t byte;
        int32_t limit;
    } kCases[] = {{0, 100}, {7, 107}, {100, 200}, {255, 355}};
    for (const auto& c : kCases) {
        g_UserOptions.OptionBytes[kEffectCountOptionByte] = c.byte;
        m_pTask->ApplyEffectCountOption();
        EXPECT_EQ(c.limit, m_pTask->GetTotalLimit()) << int(c.byte);
    }
    g_UserOptions.OptionBytes[kEffectCountOptionByte] = 7;
    m_pTask->ApplyEffectCountOption();
    // Byte 7 gives a limit of 107, and this fills it to the last place with effects of equal
    // priority.
    for (int i = 0; i < 107; ++i)
        ASSERT_NE(0u, m_pTask->CreateEffect(1, 0)) << i;
    EXPECT_EQ(0u, m_pTask->CreateEffect(1, 0)); // nothing of lower priority to evict
    // One of the 107 effects makes way for the higher priority. The handle is 108, since the
    // refused request before it took none.
    EXPECT_EQ(108u, m_pTask->CreateEffect(2, 0));
    EXPECT_EQ(nullptr, m_pTask->FindEffect(1)); // the oldest of the lowest went
    // One out and one in: the live count stays at the limit.
    EXPECT_EQ(107u, m_pTask->GetLiveCount());
}

TEST_F(EffectTask, FiftyFadingInstancesMakeTheNextReleaseImmediate)
{
    for (int i = 0; i < 60; ++i)
        ASSERT_NE(0u, m_pTask->CreateEffect(1, 0));
    for (uint32_t h = 1; h <= 50; ++h)
        m_pTask->ReleaseEffect(h);
    EXPECT_EQ(50u, m_pTask->GetFadingCount());
    // Read while 50 instances are fading; those still hold their pool records, so the next release
    // shows up as one more free record.
    const size_t free = m_pTask->GetFreeCount();
    m_pTask->ReleaseEffect(51);
    EXPECT_EQ(50u, m_pTask->GetFadingCount());
    // With 50 fades running the released effect does not join them; its record goes straight back
    // to the free ones.
    EXPECT_EQ(free + 1, m_pTask->GetFreeCount());
    EXPECT_EQ(nullptr, m_pTask->FindEffect(51));
    // 60 made less 51 released leaves 9; fading instances are not counted.
    EXPECT_EQ(9, m_pTask->GetCategoryCount(0));
    // A fade lasts up to 3 seconds, then the records come back.
    Frame(1.0f);
    Frame(1.0f);
    EXPECT_EQ(50u, m_pTask->GetFadingCount());
    Frame(1.0f);
    EXPECT_EQ(0u, m_pTask->GetFadingCount());
    // The fifty faded records and the one released at once are free again; only the 9 live effects
    // hold theirs.
    EXPECT_EQ(CEffectCommandTask::kPoolSize - 9, m_pTask->GetFreeCount());
}

TEST_F(EffectTask, WithTheEffectsOptionOffOnlyEssentialEffectsAreMadeAndReleasesAreImmediate)
{
    // One effect of each kind the option has to deal with: one that will be fading, a plain live
    // one, and an essential one.
    const uint32_t fading = m_pTask->CreateEffect(1, 0);
    const uint32_t plain = m_pTask->CreateEffect(2, 0);
    const uint32_t essential = m_pTask->CreateEffect(50, 0);
    m_pTask->ReleaseEffect(fading);
    ASSERT_EQ(1u, m_pTask->GetFadingCount());
    g_UserOptions.OptionBytes[kEffectsOptionByte] = 0;
    m_pTask->ApplyEffectsOption();
    // Turning the option off also ends the fades already running, not just the live effects that
    // are not essential.
    EXPECT_EQ(0u, m_pTask->GetFadingCount());
    EXPECT_EQ(nullptr, m_pTask->FindEffect(plain));
    ASSERT_NE(nullptr, m_pTask->FindEffect(essential));
    EXPECT_EQ(0u, m_pTask->CreateEffect(3, 0));
    const uint32_t second = m_pTask->CreateEffect(50, 0);
    ASSERT_NE(0u, second);
    // Live pooled instances are not advanced; unpooled ones are.
    CEffectInstance* unpooled = m_pTask->CreateEffectById(4);
    ASSERT_NE(nullptr, unpooled);
    Frame(0.1f);
    EXPECT_EQ(0, m_pTask->FindEffect(essential)->m_nUpdatedThisFrame);
    EXPECT_EQ(1, unpooled->m_nUpdatedThisFrame);
    m_pTask->ReleaseEffect(second);
    EXPECT_EQ(0u, m_pTask->GetFadingCount());
    EXPECT_EQ(nullptr, m_pTask->FindEffect(second));
    // Back on: the live ones restart.
    g_UserOptions.OptionBytes[kEffectsOptionByte] = 1;
    // Read just before the option is applied, so that the check counts this one restart and not
    // earlier ones.
    const int restarts = CFakeEffectGraphics::Element(m_pTask->FindEffect(essential))->m_nRestarts;
    m_pTask->ApplyEffectsOption();
    EXPECT_EQ(restarts + 1, CFakeEffectGraphics::Element(m_pTask->FindEffect(essential))->m_nRestarts);
}

TEST_F(EffectTask, WithoutACameraNothingAdvancesAndNothingIsReleased)
{
    const uint32_t h = m_pTask->CreateEffect(1, 0);
    Finish(m_pTask->FindEffect(h));
    Command(8, 0, 0, 0);
    // Slot 7 lies past the last slot, 6, so the task finds no camera there.
    m_pTask->SetCameraSlot(7);
    for (int i = 0; i < 5; ++i)
        Frame(0.5f);
    EXPECT_NE(nullptr, m_pTask->FindEffect(h));
    // Two and a half seconds have gone by, yet the fade has not moved and is still active: frames
    // without a camera are not counted.
    EXPECT_EQ(0.0f, m_pTask->GetFadeAlpha());
    EXPECT_TRUE(m_pTask->GetFadeTimer().IsActive());
    m_pTask->SetCameraSlot(2);
    // One frame with a camera is enough for the finished effect to be released.
    Frame(0.5f);
    EXPECT_EQ(nullptr, m_pTask->FindEffect(h));
    EXPECT_EQ(0, m_pTask->GetCategoryCount(0));
}

TEST_F(EffectTask, HandlesEndAt0xFFFFFFFEAndZeroIsNoHandle)
{
    // Leaves room for one more handle. After 0xFFFFFFFE creation fails; the counter does not wrap
    // round to 0 or give out numbers already used.
    m_pTask->SetLastHandle(0xFFFFFFFDu);
    EXPECT_EQ(0xFFFFFFFEu, m_pTask->CreateEffect(1, 0));
    EXPECT_EQ(0u, m_pTask->CreateEffect(1, 0));
    EXPECT_EQ(0u, m_pTask->CreateEffect(9, 0));
    EXPECT_EQ(nullptr, m_pTask->FindEffect(0));
    // Releasing or destroying 0 must leave the one live effect alone.
    m_pTask->ReleaseEffect(0);
    m_pTask->DestroyEffect(0);
    EXPECT_EQ(1u, m_pTask->GetLiveCount());
    m_pTask->DestroyEffect(0xFFFFFFFEu);
    EXPECT_EQ(0u, m_pTask->GetLiveCount());
    // DestroyEffect ends an effect at once, where ReleaseEffect would let it fade.
    EXPECT_EQ(0u, m_pTask->GetFadingCount());
}

TEST_F(EffectTask, MissingDefinitionsAndFailedSetUpsGiveNoHandleAndKeepTheRecord)
{
    const size_t free = m_pTask->GetFreeCount();
    EXPECT_EQ(0u, m_pTask->CreateEffect(12345, 0));
    EXPECT_EQ(0u, m_pTask->CreateEffect(60, 0));
    // The file of definition 1: the definition is found, but its effect file cannot be opened.
    m_Graphics.missingFiles.insert(0x05000001u);
    EXPECT_EQ(0u, m_pTask->CreateEffect(1, 0));
    // The failed creations took no record from the free ones, and the line below shows that they
    // used up no handle either.
    EXPECT_EQ(free, m_pTask->GetFreeCount());
    EXPECT_EQ(0u, m_pTask->GetLastHandle());
    EXPECT_EQ(nullptr, m_pTask->CreateEffectById(60));
    EXPECT_EQ(0u, m_pTask->GetUnpooledCount());
}

TEST_F(EffectTask, AFailedPoolAllocationFailsTheResetAndEveryLaterCreation)
{
    m_pTask->OnDestroy();
    // The fixture owns this task from here, so TearDown calls OnDestroy on a task that never got a
    // pool.
    m_pTask.reset(MakeTask(new CFailingPoolTask));
    EXPECT_EQ(0, m_pTask->Reset());
    EXPECT_FALSE(m_pTask->HasPool());
    EXPECT_EQ(0u, m_pTask->CreateEffect(1, 0));
}

TEST_F(EffectTask, ResetFailsAtTheFirstMissingTableAndWithoutAnEffectSystem)
{
    m_pTask->OnDestroy();
    // The tables are loaded before the pool is made, so a missing one stops the reset with no
    // pool.
    m_Files.files.erase(kEffectSetFileId);
    EXPECT_EQ(0, m_pTask->Reset());
    EXPECT_FALSE(m_pTask->HasPool());
    AddEffectTables(m_Files);
    // All tables are back, so this second reset gets past them and fails only at the effect
    // system.
    m_Graphics.bSystem = false;
    m_pTask->OnDestroy();
    EXPECT_EQ(0, m_pTask->Reset());
    EXPECT_TRUE(m_pTask->HasPool()); // the pool is still made
    m_Graphics.bSystem = true;
}

TEST_F(EffectTask, ATableWhoseIndexClaimsFourGigabytesFailsTheResetAndIsClosed)
{
    // Under a ceiling far below the claim, so that the machine is never asked for 4 GB: a request
    // above it fails as the allocation would on a machine without the memory.
    const struct {
        uint32_t nFile;
        bool bKnowsItsBytes;
    } cases[] = {
        {kEffectGroupFileId, true},      {kEffectDefinitionFileId, true}, {kEffectSetFileId, true},
        {kEffectCategoryFileId, true},   {kEffectDefinitionFileId, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.nFile << (c.bKnowsItsBytes ? "" : ", size unknown"));
        CClaimingFiles files;
        AddEffectTables(files);
        files.nClaimedId = c.nFile;
        files.nClaim = 0xFFFFFFFFu;
        files.bKnowsItsBytes = c.bKnowsItsBytes;
        m_pTask->OnDestroy();
        m_pTask->SetFileDataManager(&files);
        // 64 << 20 is 67,108,864 bytes, far below the claimed 4,294,967,295. The ceiling is
        // declared inside the loop, so it ends with each pass.
        allocceiling::CCeiling ceiling(size_t(64) << 20);
        EXPECT_EQ(0, m_pTask->Reset());
        // A reset that fails half way must still close the file it was reading.
        EXPECT_EQ(0, files.nOpen) << "a file was left open";
        EXPECT_FALSE(m_pTask->HasPool()) << "the reset went on past the table";
        // A stream that tells what it holds is refused before anything is allocated for it.
        if (c.bKnowsItsBytes) {
            // The claim can be compared with the bytes the stream holds, so the reset fails
            // without a large request. In the case of unknown size this comparison is not
            // possible, and no check is made here.
            EXPECT_EQ(0u, ceiling.GetLargestRefused());
        }
        // The files of this pass are local, so the task must be given the fixture's files again
        // before they go out of scope.
        m_pTask->SetFileDataManager(&m_Files);
    }
    m_pTask->OnDestroy();
    EXPECT_EQ(1, m_pTask->Reset()) << "the true tables load again";
}

TEST_F(EffectTask, DrawListZeroBecomesThreeForSelectorZero)
{
    CEffectInstance* one = m_pTask->FindEffect(m_pTask->CreateEffect(1, 0));
    CEffectInstance* zero = m_pTask->FindEffect(m_pTask->CreateEffect(50, 0));
    ASSERT_NE(nullptr, one);
    ASSERT_NE(nullptr, zero);
    // Both effects ask for list 0. The one of definition 1 stays there, while the one of
    // definition 50 is moved to list 3.
    EXPECT_EQ(1, m_pTask->AddToDrawList(one, 0));
    EXPECT_EQ(1, m_pTask->AddToDrawList(zero, 0));
    EXPECT_EQ(1u, m_pTask->GetDrawList(0).size());
    EXPECT_EQ(1u, m_pTask->GetDrawList(3).size());
    // A frame empties the draw lists, so effects have to be added again for each frame.
    Frame(0.1f);
    EXPECT_TRUE(m_pTask->GetDrawList(0).empty() && m_pTask->GetDrawList(3).empty());
}

// ---- Commands

TEST_F(EffectTask, CommandZeroCyclesTheCameraSlot)
{
    // Slots run from 0 to 6: 5 goes on to 6, and 6 goes back to 0. A slot already out of range,
    // such as 7, also gives 0.
    const struct {
        int32_t from, to;
    } kCases[] = {{0, 1}, {5, 6}, {6, 0}, {7, 0}};
    for (const auto& c : kCases) {
        m_pTask->SetCameraSlot(c.from);
        EXPECT_EQ(1, Command(0));
        EXPECT_EQ(c.to, m_pTask->GetCameraSlot()) << c.from;
    }
}

TEST_F(EffectTask, CommandTwoWhileChannelAPlaysMovesItsVolumeAndStopsChannelB)
{
    Command(1);
    EXPECT_TRUE(m_pTask->GetChannelB().IsPlaying());
    // Command 1 starts channel B with sound 251.
    EXPECT_EQ(1, Count("loop 251"));
    Command(2);
    EXPECT_TRUE(m_pTask->GetChannelA().IsPlaying());
    EXPECT_FALSE(m_pTask->GetChannelB().IsPlaying());
    EXPECT_NE(nullptr, m_pTask->GetChannelB().GetVoice()); // fading out
    // Channel A already plays, so its loop is not started again: the log still has one entry for
    // sound 237, and just a volume fade begins.
    Command(2);
    EXPECT_EQ(1, Count("loop 237"));
    EXPECT_TRUE(m_pTask->GetChannelA().GetFade().IsActive());
    EXPECT_EQ(1, m_pTask->IsStreakOn());
    // Sixty frames of 0.1 make six seconds, enough for both the stop of B and the volume fade of A
    // to end.
    for (int i = 0; i < 60; ++i)
        Frame(0.1f);
    EXPECT_EQ(nullptr, m_pTask->GetChannelB().GetVoice());
    EXPECT_FLOAT_EQ(0.4f, m_pTask->GetStreakIntensity());
    // B's voice is gone by now, so the first voice in the map is channel A's.
    EXPECT_FLOAT_EQ(1.0f, m_Sounds.voices.begin()->second.fVolume);
}

TEST_F(EffectTask, CommandFiveThenOneStartsChannelBAtHalfVolume)
{
    // The halving is set before the channel starts, so the start itself has to take it into
    // account.
    Command(5, 1);
    Command(1);
    EXPECT_EQ(1, m_pTask->IsVolumeHalved());
    EXPECT_EQ(0.5f, m_pTask->GetChannelB().GetTargetVolume());
    for (int i = 0; i < 60; ++i)
        Frame(0.1f);
    ASSERT_EQ(1u, m_Sounds.voices.size());
    EXPECT_EQ(251u, m_Sounds.voices.begin()->second.nSound);
    EXPECT_FLOAT_EQ(0.5f, m_Sounds.voices.begin()->second.fVolume);
    // Taking the halving back also raises a channel that is already playing, by a fade and not at
    // once.
    Command(5, 0);
    for (int i = 0; i < 60; ++i)
        Frame(0.1f);
    EXPECT_FLOAT_EQ(1.0f, m_Sounds.voices.begin()->second.fVolume);
}

TEST_F(EffectTask, CommandNineAfterEightClearsTheScreenAtOnce)
{
    Command(8, 10, 20, 30);
    Frame(0.4f);
    Frame(0.4f);
    // Two frames of 0.4 give 0.4 and not 0.8: the alpha shows the time that had passed before the
    // frame's own step was added.
    EXPECT_FLOAT_EQ(0.4f, m_pTask->GetFadeAlpha());
    Command(9);
    EXPECT_EQ(0.0f, m_pTask->GetFadeAlpha());
    EXPECT_EQ(0, m_pTask->IsFadeOn());
    EXPECT_FALSE(m_pTask->GetFadeTimer().IsActive());
    // One more frame shows that the stopped timer does not bring the old fade back.
    Frame(0.5f);
    EXPECT_EQ(0.0f, m_pTask->GetFadeAlpha());
    Command(10, 1, 2, 3);
    // Command 10 covers the screen at once, without a fade; its three parameters are the colour.
    EXPECT_EQ(1.0f, m_pTask->GetFadeAlpha());
    EXPECT_EQ(1, m_pTask->IsFadeOn());
    EXPECT_EQ(3, m_pTask->GetFadeColour()[2]);
}

// The frame that loads a run's world and draws it first may take seconds: the run's fade-in
// (command 13, 2.5 s) counts it as half a second, so the frames after it are still shown faded
// and the completion comes only once the rest of the fade has been shown.
TEST_F(EffectTask, ALongLoadingFrameTakesOnlyHalfASecondOfTheRunsFadeIn)
{
    // The screen is covered (as the previous run's end leaves it), then the run's fade-in starts.
    Command(10);
    // Emptied so that the counts below see only what this fade posts.
    PostedQueueClear();
    Command(13);
    Frame(0.4f);
    Frame(2.3f);
    EXPECT_TRUE(m_pTask->GetFadeTimer().IsActive());
    // The shown alpha lags one frame behind: it counts the first 0.4 s alone, so 1 - 0.4 / 2.5 =
    // 0.84. The long frame has been added as 0.5 s, which makes 0.9 s elapsed.
    EXPECT_FLOAT_EQ(1.0f - 0.4f / 2.5f, m_pTask->GetFadeAlpha());
    Frame(0.1f);
    // Now the 0.9 s show: 1 - 0.9 / 2.5 = 0.64. With this frame's step 1.0 s have elapsed.
    EXPECT_FLOAT_EQ(1.0f - 0.9f / 2.5f, m_pTask->GetFadeAlpha());
    EXPECT_EQ(0u, PostedQueueSize());
    // Ordinary frames take their whole time: 1.4 s more leaves it running, 0.2 s more ends it.
    for (int i = 0; i < 14; ++i)
        Frame(0.1f);
    EXPECT_TRUE(m_pTask->GetFadeTimer().IsActive());
    EXPECT_EQ(0u, PostedQueueSize());
    // Fourteen frames brought the elapsed time to 2.4 s; this one makes 2.6 s, past the 2.5 s of
    // the fade, and so ends it.
    Frame(0.2f);
    EXPECT_FALSE(m_pTask->GetFadeTimer().IsActive());
    EXPECT_EQ(0.0f, m_pTask->GetFadeAlpha());
    EXPECT_EQ(1u, PostedQueueSize());
}

TEST_F(EffectTask, SceneTransitionFadesPostTheirCompletionOnceWhenTheyEnd)
{
    // For each command: the alpha at the end, the class and state its completion message must
    // carry, and the first byte of the fade colour.
    const struct {
        int32_t command;
        float to;
        int32_t classCode, state;
        uint8_t red;
    } kCases[] = {
        {13, 0.0f, kTaskClassWorldEntry, 9, 0},          {15, 1.0f, kTaskClassGameState, 41, 0},
        {16, 0.0f, kTaskClassCharacterPreview, 9, 0},    {17, 0.0f, kTaskClassCharacterPreview, 12, 255},
        {18, 1.0f, kTaskClassCharacterPreview, 22, 0},   {19, 1.0f, kTaskClassCharacterPreview, 19, 255},
        {20, 0.0f, kTaskClassCharacterPreview, 32, 255}, {21, 1.0f, kTaskClassCharacterPreview, 35, 255},
        {22, 1.0f, kTaskClassCharacterPreview, 26, 0},
    };
    for (const auto& c : kCases) {
        PostedQueueClear();
        Command(c.command);
        EXPECT_EQ(c.red, m_pTask->GetFadeColour()[0]) << c.command;
        // The bound of 30 frames, three seconds, keeps a fade that does not end from hanging the
        // test.
        for (int i = 0; i < 30 && m_pTask->GetFadeTimer().IsActive(); ++i) {
            EXPECT_EQ(0u, PostedQueueSize()) << c.command;
            Frame(0.1f);
        }
        ASSERT_EQ(1u, PostedQueueSize()) << c.command;
        const S_TASK_MESSAGE& done = PostedQueueBegin()->msg;
        EXPECT_EQ(c.classCode, done.nClassCode) << c.command;
        EXPECT_EQ(TASK_KIND_STATE, done.nKind) << c.command;
        EXPECT_EQ(c.state, done.nSubId) << c.command;
        EXPECT_EQ(c.to, m_pTask->GetFadeAlpha()) << c.command;
        // A further frame after the end must not post the completion again.
        Frame(0.1f);
        EXPECT_EQ(1u, PostedQueueSize()) << c.command;
    }
}

TEST_F(EffectTask, PrecipitationCommandsFadeTheirFieldsOverFiveSeconds)
{
    Command(23);
    Command(6, 1);
    // Six seconds, longer than the five-second fades, so both intensities have reached their end
    // value despite the one-frame lag of the timer.
    for (int i = 0; i < 60; ++i)
        Frame(0.1f);
    EXPECT_FLOAT_EQ(1.0f, m_pTask->GetFlake1Intensity());
    EXPECT_FLOAT_EQ(1.0f, m_pTask->GetFlake2Intensity());
    Command(24);
    Command(6, 2);
    for (int i = 0; i < 60; ++i)
        Frame(0.1f);
    EXPECT_EQ(0, m_pTask->IsFlake1On());
    EXPECT_FLOAT_EQ(0.0f, m_pTask->GetFlake2Intensity());
    Command(3);
    Command(4);
    EXPECT_EQ(0, m_pTask->IsStreakOn());
    EXPECT_FALSE(m_pTask->GetChannelA().IsPlaying());
    m_pTask->StopAmbientEffects();
    EXPECT_EQ(0, m_pTask->IsFlake1On());
}

TEST_F(EffectTask, SubIdsAboveSeventyOneAreIgnored)
{
    // Sets a known colour first. An unknown command that was taken for a fade would replace it
    // with 1, 2, 3.
    Command(8, 255, 255, 255);
    // The cases cover the first number past the last command, one far above it and a negative one.
    // Each still returns 1, so ignoring is seen by the lack of effects.
    for (int32_t n : {72, 100, -1}) {
        EXPECT_EQ(1, Command(n, 1, 2, 3));
    }
    EXPECT_TRUE(m_Families.commands.empty());
    EXPECT_TRUE(m_Sounds.log.empty());
    EXPECT_EQ(255, m_pTask->GetFadeColour()[0]);
}

TEST_F(EffectTask, APostedCommandCarryingAnAddressIsIgnored)
{
    int32_t block[8] = {};
    S_TASK_MESSAGE posted(kTaskEffectCommands, TASK_KIND_DATA, 45, reinterpret_cast<TaskPayloadWord>(block));
    // Marks the message as one that came through the queue. By the time such a message is handled,
    // the sender's block may be gone, so its address must not be used.
    posted.nQueued = 1;
    EXPECT_EQ(1, m_pTask->HandleMessage(posted));
    EXPECT_TRUE(m_Families.commands.empty());
    // The same message sent directly is handled while the block still exists, and it reaches the
    // families. Both calls return 1, so the list of commands is what tells them apart.
    S_TASK_MESSAGE sent(kTaskEffectCommands, TASK_KIND_DATA, 45, reinterpret_cast<TaskPayloadWord>(block));
    EXPECT_EQ(1, m_pTask->HandleMessage(sent));
    EXPECT_EQ((std::vector<int32_t>{45}), m_Families.commands);
}

TEST_F(EffectTask, SoundAndMusicCommandsReachTheSoundManager)
{
    const float x = 1.0f, y = 2.0f, z = 3.0f;
    // The parameter is an integer that holds the float's bit pattern. A plain cast would convert
    // the value instead: 1.0 has the pattern 0x3F800000, not 1.
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return static_cast<TaskPayloadWord>(u);
    };
    Command(63, 5, 9);
    Command(64, 7, 9);
    Command(65, 7, 9);
    S_TASK_MESSAGE at(kTaskEffectCommands, TASK_KIND_DATA, 66, 11, bits(x), bits(y), bits(z));
    m_pTask->HandleMessage(at);
    Command(68, 9);
    Command(70, 4);
    Command(71, 1, 6);
    Command(71, 0);
    Command(69, 0);
    // Command 64 makes two entries, stopping the motion sound before starting it, while 65 only
    // starts it. That is why nine commands give ten entries. The 30 at the end of the "at" entry
    // comes from the task, not from the message.
    EXPECT_EQ((std::vector<std::string>{"actor 5 9", "stop motion 7 9", "motion 7 9", "motion 7 9", "at 11 1 2 3 30",
                                        "stop all 9", "jingle 4", "slot3 6", "stop slot3", "stop event music"}),
              m_Sounds.log);
}

TEST_F(EffectTask, CommandThirtySevenPlacesAnEffectOfCategoryThree)
{
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return static_cast<TaskPayloadWord>(u);
    };
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, 37, 4, bits(10.0f), bits(20.0f), bits(30.0f));
    m_pTask->HandleMessage(msg);
    // Category 3's counter index 7 is outside the six counters: the default entry counts it.
    EXPECT_EQ(1, m_pTask->GetCategoryCount(0));
    // The first effect after the reset has handle 1, and the command itself gives no handle back.
    const CEffectInstance* instance = m_pTask->FindEffect(1);
    ASSERT_NE(nullptr, instance);
    // Row 3 holds the position from the message, and the 1 at the start of row 0 shows that the
    // command adds no scale.
    const S_MATRIX44& m = instance->GetObject()->GetContainer(0)->GetLocalMatrix();
    EXPECT_EQ(10.0f, m.m[3][0]);
    EXPECT_EQ(30.0f, m.m[3][2]);
    EXPECT_EQ(1.0f, m.m[0][0]);
}

TEST_F(EffectTask, CommandTwentyFiveClearsTheEffectListsAndTheFamilies)
{
    // Takes a record in list 2, so that the command has something to clear.
    S_EFFECT_OBJ* record = m_pTask->GetEffectList().GetEffectObj(2);
    ASSERT_NE(nullptr, record);
    Command(25);
    EXPECT_EQ(0u, m_pTask->GetEffectList().CountActive(2));
    EXPECT_EQ(1, m_Families.nClears);
}

// ---- Tables

TEST(EffectDataTables, DuplicateIdsKeepTheFirstDefinitionAndTheLastEffectSet)
{
    CEffectDataTables t;
    tools::S_EFFECT_DEFINITION_DESC a, b;
    a.nId = b.nId = 7;
    a.nPriority = 1;
    b.nPriority = 2;
    const auto defs = tools::BuildEffectDefinitionTable({a, b});
    ASSERT_EQ(1, t.LoadDefinitionImage(defs.data(), defs.size()));
    // The first record with id 7 stays, so a later duplicate cannot change a definition.
    EXPECT_EQ(1u, t.FindDefinition(7)->nPriority);
    tools::S_EFFECT_SET_DESC s1, s2;
    s1.nId = s2.nId = 7;
    s1.nSound = 1;
    s2.nSound = 2;
    const auto sets = tools::BuildEffectSetTable({s1, s2});
    ASSERT_EQ(1, t.LoadEffectSetImage(sets.data(), sets.size()));
    // Effect sets go the other way: the later record replaces the earlier one.
    EXPECT_EQ(2u, t.FindEffectSet(7)->nSound);
    EXPECT_TRUE(t.FindGroup(99).empty());
}

TEST(EffectDataTables, CategoryIdsOutsideTheTableAndBadCounterIndexesGiveTheDefault)
{
    CEffectDataTables t;
    // The count of 3 keeps the last two records out of the table, so id 4 is already outside it.
    // Ids start at 1: the first record answers to id 1.
    const auto image = tools::BuildEffectCategoryTable({{1, 5, 10}, {2, 6, 11}, {3, 7, 12}, {6, 0, 1}, {-1, 0, 1}}, "0100", 3);
    ASSERT_EQ(1, t.LoadCategoryImage(image.data(), image.size()));
    const struct {
        // Ids 0, 4 and -1 get the default entry, with counter index 0, priority offset 0 and limit
        // 300.
        int32_t id;
        int32_t index, offset, limit;
    } kCases[] = {{1, 1, 5, 10}, {2, 2, 6, 11}, {3, 3, 7, 12}, {0, 0, 0, 300}, {4, 0, 0, 300}, {-1, 0, 0, 300}};
    for (const auto& c : kCases) {
        const S_EFFECT_CATEGORY& r = t.GetCategory(c.id);
        EXPECT_EQ(c.index, r.nIndex) << c.id;
        EXPECT_EQ(c.offset, r.nPriorityOffset) << c.id;
        EXPECT_EQ(c.limit, r.nLimit) << c.id;
    }
    // Records whose counter index lies outside 0..5 are answered by the default entry.
    const auto bad = tools::BuildEffectCategoryTable({{6, 4, 4}, {-1, 4, 4}});
    // Loading replaces the earlier table: id 1 had a limit of 10 and now gets the default 300.
    ASSERT_EQ(1, t.LoadCategoryImage(bad.data(), bad.size()));
    EXPECT_EQ(300, t.GetCategory(1).nLimit);
    EXPECT_EQ(300, t.GetCategory(2).nLimit);
}

TEST(EffectDataTables, AVersion0110CategoryFileFailsAndEveryLookupGivesTheDefault)
{
    CEffectDataTables t;
    const auto image = tools::BuildEffectCategoryTable({{1, 5, 10}}, "0110");
    EXPECT_EQ(0, t.LoadCategoryImage(image.data(), image.size()));
    EXPECT_EQ(300, t.GetCategory(1).nLimit);
    // The version is the accepted one here, so it is the length that fails the load: eleven bytes
    // are too few for the header.
    const uint8_t shortFile[11] = {'V', 'E', 'C', 'P', '0', '1', '0', '0', 0, 0, 0};
    EXPECT_EQ(0, t.LoadCategoryImage(shortFile, sizeof(shortFile)));
}

TEST(EffectDataTables, CountsBeyondTheFileReadOnlyTheRecordsItHolds)
{
    CEffectDataTables t;
    tools::S_EFFECT_DEFINITION_DESC d;
    d.nId = 3;
    // Two records are written, but the count claims a million. The loader has to go by the bytes
    // that are there.
    auto defs = tools::BuildEffectDefinitionTable({d, d}, 1000000);
    defs.resize(defs.size() - 1); // the second record is cut short
    ASSERT_EQ(1, t.LoadDefinitionImage(defs.data(), defs.size()));
    EXPECT_EQ(1u, t.GetDefinitionCount());
    const auto sets = tools::BuildEffectSetTable({{}}, 0xFFFFFFFF);
    ASSERT_EQ(1, t.LoadEffectSetImage(sets.data(), sets.size()));
    EXPECT_EQ(1u, t.GetEffectSetCount());
    const auto groups = tools::BuildEffectGroupTable({{1, 2, 3}}, 7);
    ASSERT_EQ(1, t.LoadGroupImage(groups.data(), groups.size()));
    EXPECT_EQ(1u, t.FindGroup(1).size());
    // The largest signed count, with a single record behind it; a loader that worked out the
    // table's size from it could overflow.
    const auto cats = tools::BuildEffectCategoryTable({{1, 1, 1}}, "0100", 0x7FFFFFFF);
    ASSERT_EQ(1, t.LoadCategoryImage(cats.data(), cats.size()));
    EXPECT_EQ(1u, t.GetCategoryCount());
    EXPECT_EQ(300, t.GetCategory(2).nLimit);
    // Two bytes give an empty definition table and a successful load, while the category table
    // refuses a file that is too short. The record loaded before is gone too.
    const uint8_t tiny[2] = {9, 9};
    EXPECT_EQ(1, t.LoadDefinitionImage(tiny, sizeof(tiny)));
    EXPECT_EQ(0u, t.GetDefinitionCount());
}

TEST(EffectDataTables, AWindowOverMidnightIsActiveLateAndEarly)
{
    S_EFFECT_SET_ENTRY set = {};
    // Times are written as hours times 100 plus minutes, so this window runs from 22:00 to 06:00.
    // 2300 lies after the start and 500 before the end, but 1200 does neither.
    set.nStartTime = 2200;
    set.nEndTime = 600;
    EXPECT_TRUE(IsEffectSetTimeActive(set, 2300));
    EXPECT_TRUE(IsEffectSetTimeActive(set, 500));
    EXPECT_FALSE(IsEffectSetTimeActive(set, 1200));
    // With a start of 0 the set is active at 1200 although the end is still 600, so 0 is not taken
    // as a window that begins at midnight.
    set.nStartTime = 0;
    EXPECT_TRUE(IsEffectSetTimeActive(set, 1200));
}

// ---- Fade timer and ambient channels

TEST(FadeTimer, StepsOfFourTenthsAndOfAHalfEndOnTheThirdAndSecondCall)
{
    CFadeTimer t;
    t.SetDuration(1.0f);
    t.Restart();
    // Progress is taken before the step is added: 0, then 0.4. The third step brings the elapsed
    // time to 1.2, past the duration, and progress goes straight to 1 without showing 0.8.
    const float kProgress[] = {0.0f, 0.4f, 1.0f};
    for (float p : kProgress) {
        EXPECT_EQ(1, t.Advance(0.4f));
        EXPECT_FLOAT_EQ(p, t.GetProgress());
    }
    EXPECT_FALSE(t.IsActive());
    // The elapsed time is not cut back to the duration.
    EXPECT_FLOAT_EQ(1.2f, t.GetElapsed());
    // A timer that has ended returns 0 and does nothing more.
    EXPECT_EQ(0, t.Advance(0.4f));
    t.Restart();
    EXPECT_EQ(1, t.Advance(0.5f));
    EXPECT_EQ(0.0f, t.GetProgress());
    EXPECT_TRUE(t.IsActive());
    // The elapsed time is now exactly 1.0; reaching the duration is enough to end the timer.
    EXPECT_EQ(1, t.Advance(0.5f));
    EXPECT_FALSE(t.IsActive());
}

TEST(FadeTimer, PostsItsMessageOnceAndADurationOfZeroEndsAtOnce)
{
    PostedQueueClear();
    CFadeTimer t;
    t.SetDuration(1.0f);
    t.Start(S_TASK_MESSAGE(kTaskWorldEntry, TASK_KIND_STATE, 9));
    t.Advance(0.6f);
    EXPECT_EQ(0u, PostedQueueSize());
    t.Advance(0.6f);
    EXPECT_EQ(1u, PostedQueueSize());
    t.Advance(0.6f);
    // The message belonged to the first run. After a plain restart the timer runs and ends without
    // posting it again.
    t.Restart();
    t.Advance(2.0f);
    EXPECT_EQ(1u, PostedQueueSize());
    // A zero or negative duration ends on the first call, even with a step of 0, and gives
    // progress 1 instead of the result of a division by zero.
    for (float d : {0.0f, -1.0f}) {
        t.SetDuration(d);
        t.Restart();
        EXPECT_EQ(1, t.Advance(0.0f));
        EXPECT_EQ(1.0f, t.GetProgress());
        EXPECT_FALSE(t.IsActive());
    }
    // The queue is global, so the message left in it must not reach the next test.
    PostedQueueClear();
}

TEST(AmbientSoundChannel, APlayingChannelRestartsALostVoiceOnlyWhileEnabled)
{
    CFakeSounds sounds;
    CAmbientSoundChannel channel;
    channel.SetEnabled(1);
    ASSERT_EQ(1, channel.Start(sounds, 237, 1.0f, 5.0f));
    // Takes the voice away behind the channel's back, as when the sound system loses it.
    sounds.voices.clear();
    channel.Update(sounds, 0.1f);
    EXPECT_EQ(2, static_cast<int>(std::count(sounds.log.begin(), sounds.log.end(), "loop 237")));
    EXPECT_TRUE(sounds.HasVoice(channel.GetVoice()));
    // While disabled, the channel notices the lost voice but does not start it again: the count of
    // loop starts stays at 2.
    channel.SetEnabled(0);
    sounds.voices.clear();
    channel.Update(sounds, 0.1f);
    EXPECT_EQ(2, static_cast<int>(std::count(sounds.log.begin(), sounds.log.end(), "loop 237")));
    // Without sound the channel stays wanted and tries again every frame while enabled.
    sounds.bSilent = true;
    channel.SetEnabled(1);
    channel.Update(sounds, 0.1f);
    channel.Update(sounds, 0.1f);
    // Each of the two silent updates made one attempt, so the count goes from 2 to 4.
    EXPECT_EQ(4, static_cast<int>(std::count(sounds.log.begin(), sounds.log.end(), "loop 237")));
    EXPECT_TRUE(channel.IsPlaying());
}

TEST(AmbientSoundChannel, AStopWithAFadeKeepsTheVoiceUntilTheUpdateAfterTheFade)
{
    CFakeSounds sounds;
    CAmbientSoundChannel channel;
    channel.Start(sounds, 251, 1.0f, 1.0f);
    // Five updates of 0.25 s outlast the one-second fade-in, so the stop begins from the full
    // volume.
    for (int i = 0; i < 5; ++i)
        channel.Update(sounds, 0.25f);
    channel.Stop(sounds, 1.0f);
    for (int i = 0; i < 4; ++i) {
        // The fourth update completes the one-second fade, but the voice is still held then; the
        // next update lets it go.
        channel.Update(sounds, 0.25f);
        EXPECT_NE(nullptr, channel.GetVoice()) << i;
    }
    channel.Update(sounds, 0.25f);
    EXPECT_EQ(nullptr, channel.GetVoice());
    EXPECT_TRUE(sounds.voices.empty());
    // A volume change on a channel that does not play completes at once.
    channel.SetVolume(sounds, 0.5f, 5.0f);
    EXPECT_FALSE(channel.GetFade().IsActive());
}

// ---- Instances

TEST_F(EffectTask, DefinitionColourBytesOf255GiveParameters0_999855)
{
    CEffectInstance* instance = m_pTask->FindEffect(m_pTask->CreateEffect(1, 0));
    ASSERT_NE(nullptr, instance);
    const CLoopElement* e = CFakeEffectGraphics::Element(instance);
    for (int id : {9, 10, 11}) {
        // The expected value is 255 times 0.003921, which stays just below 1. The next check
        // guards against a conversion that gives exactly 1.
        EXPECT_FLOAT_EQ(0.999855f, e->m_afValues[id]) << id;
        EXPECT_NE(1.0f, e->m_afValues[id]) << id;
    }
    // Definition 1 is opened as file 0x05000001, its number with 0x05000000 set.
    EXPECT_EQ(0x05000001u, m_Graphics.files.back());
}

namespace {

// Gives every actor id the same model with four bones, so valid bones are 0 to 3. Clearing
// bPresent makes the model disappear between frames.
class CModels : public IEffectAttachments {
public:
    bool FindActorModel(int32_t actorId, S_EFFECT_ATTACH_TARGET& out) override
    {
        if (!bPresent)
            return false;
        out.pSource = &source;
        out.nBoneCount = 4;
        out.nActorId = actorId;
        out.bReady = true;
        return true;
    }
    bool FindEffectModel(int32_t, S_EFFECT_ATTACH_TARGET&) override { return false; }
    CBones source;
    bool bPresent = true;
};

} // namespace

TEST_F(EffectTask, AttachingAtABoneEqualToTheBoneCountGivesBoneZero)
{
    CModels models;
    m_pTask->SetAttachments(&models);
    CEffectInstance* instance = m_pTask->FindEffect(m_pTask->CreateEffect(1, 0));
    ASSERT_NE(nullptr, instance);
    S_EFFECT_ATTACH_TARGET target;
    models.FindActorModel(77, target);
    const struct {
        // Bone 4 is one past the last and -1 lies before the first, so both become 0; bones 3 and
        // 0 are kept.
        int32_t bone, kept;
    } kCases[] = {{4, 0}, {3, 3}, {-1, 0}, {0, 0}};
    for (const auto& c : kCases) {
        // The same instance is attached again in each case, so a new attachment has to replace the
        // bone of the last one.
        instance->AttachToModel(target, c.bone);
        EXPECT_EQ(c.kept, instance->m_nBone) << c.bone;
        EXPECT_EQ(77, instance->m_nActorId);
        EXPECT_EQ(&models.source, instance->GetObject()->GetContainer(0)->GetParent());
    }
    // While the actor has no model the live instance is neither advanced nor released.
    models.bPresent = false;
    // Cleared by hand, because a frame that passes the instance over would leave the old mark
    // standing.
    instance->m_nUpdatedThisFrame = 0;
    Frame(0.1f);
    EXPECT_EQ(0, instance->m_nUpdatedThisFrame);
    EXPECT_EQ(instance, m_pTask->FindEffect(1));
    models.bPresent = true;
    Frame(0.1f);
    EXPECT_EQ(1, instance->m_nUpdatedThisFrame);
    // The models are local to this test, and TearDown uses the task after they are gone, so the
    // task must let go of them here.
    m_pTask->SetAttachments(nullptr);
}

}  // namespace CALYXO_TEST_FILE
