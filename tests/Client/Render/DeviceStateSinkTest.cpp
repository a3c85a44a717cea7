// The device states a queue draw asks for, on the graphics task's real device: each reaches
// Direct3D as its render state and the default states come back after it, through the sink
// alone and through the field and actor hosts that hand it out.
#include <d3d9.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Actor/Drawing/GameActorDrawHost.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Field/DeviceStateSink.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/Field/MapObjectQueues.h"
#include "Client/Render/GraphicsTask.h"
#include "Support/TestWindow.h"

namespace CALYXO_TEST_FILE {

namespace {

// One call on the sink, paired with the Direct3D render state it must change and the value that
// state must then hold. The function pointer takes only lambdas without captures.
struct S_STATE_CASE {
    const char* pszWhat;
    void (*pfnSet)(IMapStateSink& sink);
    D3DRENDERSTATETYPE eState;
    DWORD nExpected;
};

// SetAlphaFunc has two rows because one call sets both the comparison and the reference value. A
// new row needs an expected value different from the default one, or RunStateCases stops at it.
const S_STATE_CASE kStateCases[] = {
    {"clockwise culling", [](IMapStateSink& s) { s.SetClockwiseCulling(); }, D3DRS_CULLMODE, D3DCULL_CW},
    {"alpha test on", [](IMapStateSink& s) { s.SetAlphaTest(true); }, D3DRS_ALPHATESTENABLE, TRUE},
    {"blending off", [](IMapStateSink& s) { s.SetBlending(false); }, D3DRS_ALPHABLENDENABLE, FALSE},
    {"depth write off", [](IMapStateSink& s) { s.SetDepthWrite(false); }, D3DRS_ZWRITEENABLE, FALSE},
    {"depth test greater or equal", [](IMapStateSink& s) { s.SetDepthFunc(kCmpGreaterEqual); }, D3DRS_ZFUNC,
     D3DCMP_GREATEREQUAL},
    {"depth test less", [](IMapStateSink& s) { s.SetDepthFunc(kCmpLess); }, D3DRS_ZFUNC, D3DCMP_LESS},
    {"alpha test less", [](IMapStateSink& s) { s.SetAlphaFunc(kCmpLess, 33); }, D3DRS_ALPHAFUNC, D3DCMP_LESS},
    {"alpha reference", [](IMapStateSink& s) { s.SetAlphaFunc(kCmpLess, 33); }, D3DRS_ALPHAREF, 33},
    {"colour without alpha", [](IMapStateSink& s) { s.SetColourWrite(true, false); }, D3DRS_COLORWRITEENABLE,
     D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE},
    {"alpha without colour", [](IMapStateSink& s) { s.SetColourWrite(false, true); }, D3DRS_COLORWRITEENABLE,
     D3DCOLORWRITEENABLE_ALPHA},
};

// Runs on the global graphics task and global user options, so SetUp saves the options before
// changing them and TearDown puts them back for the tests that follow.
class DeviceStateSinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        // Create reports success as 0. The size matches the 64 by 48 window.
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, 64, 48, 1}));
        ASSERT_NE(nullptr, g_GraphicsTask.GetDevice());
        m_pD3DDevice = g_GraphicsTask.GetDevice()->GetD3DDevice();
        ASSERT_NE(nullptr, m_pD3DDevice);
    }
    void TearDown() override
    {
        // The device goes first, while its window still exists: m_Window is a member and is
        // destroyed only after TearDown.
        g_GraphicsTask.Shutdown();
        g_UserOptions = m_Saved;
    }

    DWORD RenderState(D3DRENDERSTATETYPE state) const
    {
        // If the query fails, this odd start value stays and matches none of the expected states.
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(D3D_OK, m_pD3DDevice->GetRenderState(state, &value));
        return value;
    }

    // Every state case through the sink, each between two restores of the default states.
    void RunStateCases(const std::string& via, IMapStateSink& sink, const std::function<void()>& restore)
    {
        for (const S_STATE_CASE& c : kStateCases) {
            SCOPED_TRACE(via + ": " + c.pszWhat);
            // Starting from the defaults makes each case independent of the one before it and
            // makes the value read next the default one.
            restore();
            const DWORD before = RenderState(c.eState);
            // Without this check a setter that did nothing would pass whenever the default equals
            // the expected value.
            ASSERT_NE(c.nExpected, before) << "the default state already holds the value the case sets";
            c.pfnSet(sink);
            EXPECT_EQ(c.nExpected, RenderState(c.eState));
            restore();
            // Proves that the restore covers this state too, and not just that the setter reached
            // it.
            EXPECT_EQ(before, RenderState(c.eState));
        }
    }

    testing_support::TestWindow m_Window{64, 48, L"Calyxo device state test"};
    S_USER_OPTIONS m_Saved;
    IDirect3DDevice9* m_pD3DDevice = nullptr;
};

TEST_F(DeviceStateSinkTest, EachStateReachesDirect3DAndTheDefaultsComeBack)
{
    CDeviceStateSink sink;
    RunStateCases("the sink", sink, [&sink] { sink.RestoreDefaultStates(); });
}

TEST_F(DeviceStateSinkTest, TheFieldAndActorHostsSetTheirStatesOnTheGraphicsTasksDevice)
{
    CGameFieldHost& field = GetGameFieldHost();
    // The states are still read from the graphics task's device, so a host whose sink wrote to
    // another device would fail here.
    RunStateCases("the field host", field.GetStates(), [&field] { field.RestoreDefaultStates(); });
    CGameActorDrawHost& actors = GetGameActorDrawHost();
    RunStateCases("the actor host", actors.GetStates(), [&actors] { actors.RestoreDefaultStates(); });
}

// A queue that notes, at each range draw, the Direct3D states the draw meets.
class StateNotingQueue : public IMapQueue {
public:
    struct S_DRAW {
        bool bAlpha;
        DWORD nColourWrite, nZWrite, nAlphaTest, nBlend;
    };

    // Keeps a plain pointer without taking a reference, so the device must outlive the queue.
    explicit StateNotingQueue(IDirect3DDevice9* device) : m_pDevice(device) {}
    bool Begin(int32_t) override { return true; }
    int32_t Push(const S_FIELD_MODEL_PART&, uint32_t, int32_t, int32_t) override { return 1; }
    void End() override {}
    bool IsOpen() const override { return false; }
    int32_t GetEntryCapacity() const override { return 8192; }
    // Reports one used entry, so the queue does not look empty to the code that draws it.
    int32_t GetUsedEntries() const override { return 1; }
    // Asks the device itself instead of trusting the calls made on the sink, so the note holds
    // what Direct3D would really use for this draw.
    void DrawRange(bool alpha) override
    {
        S_DRAW d = {alpha, 0, 0, 0, 0};
        m_pDevice->GetRenderState(D3DRS_COLORWRITEENABLE, &d.nColourWrite);
        m_pDevice->GetRenderState(D3DRS_ZWRITEENABLE, &d.nZWrite);
        m_pDevice->GetRenderState(D3DRS_ALPHATESTENABLE, &d.nAlphaTest);
        m_pDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, &d.nBlend);
        m_Draws.push_back(d);
    }
    void Release() override {}

    std::vector<S_DRAW> m_Draws;

private:
    IDirect3DDevice9* m_pDevice;
};

TEST_F(DeviceStateSinkTest, TheFadedObjectQueuesWriteDepthFirstThenBlendBothRangesWithoutAlphaTest)
{
    // Translucent objects: their solid texels lay down depth without colour, then both ranges
    // are blended over it in colour without an alpha test, soft edges and faded texels included.
    const DWORD rgba = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE |
                       D3DCOLORWRITEENABLE_ALPHA;
    // In draw order, solid range then alpha range, once for each pass. In the first pass the
    // colour mask is 0, so the blending that is on for the alpha range changes no pixel; its alpha
    // test decides which texels write depth. In the second pass depth is no longer written.
    const StateNotingQueue::S_DRAW expected[4] = {
        {false, 0, TRUE, FALSE, FALSE},
        {true, 0, TRUE, TRUE, TRUE},
        {false, rgba, FALSE, FALSE, TRUE},
        {true, rgba, FALSE, FALSE, TRUE},
    };
    CGameFieldHost& field = GetGameFieldHost();
    for (int index : {8, 9, 10}) {
        SCOPED_TRACE("queue " + std::to_string(index));
        // Clears what the previous queue's draws left set, so that every queue has to set up its
        // states itself.
        field.RestoreDefaultStates();
        StateNotingQueue queue(m_pD3DDevice);
        DrawMapQueueStates(index, queue, field.GetStates(), 0);
        // Must stop the test on a mismatch, since the loop below indexes four draws.
        ASSERT_EQ(4u, queue.m_Draws.size());
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("draw " + std::to_string(i));
            const StateNotingQueue::S_DRAW& d = queue.m_Draws[i];
            EXPECT_EQ(expected[i].bAlpha, d.bAlpha);
            EXPECT_EQ(expected[i].nColourWrite, d.nColourWrite);
            EXPECT_EQ(expected[i].nZWrite, d.nZWrite);
            EXPECT_EQ(expected[i].nAlphaTest, d.nAlphaTest);
            EXPECT_EQ(expected[i].nBlend, d.nBlend);
        }
    }
    field.RestoreDefaultStates();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
