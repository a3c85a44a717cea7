// The decode ring and the DirectSound stream buffer with its notification thread, against
// real DirectSound under Wine. The null output need not keep wall-clock time: the tests wait
// for progress and check content.
#include "Client/3D_Engine/Sound/SndStreamBuffer.h"
#include "Client/3D_Engine/Sound/SndStreamRing.h"
#include "StreamFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace sound_test;

namespace {

// Follows decoded sound from a Vorbis file in memory through a source into a ring, and from there
// into a DirectSound buffer, and compares the bytes at each end with the PCM the file was made
// from. The ring has a writer thread that decodes ahead; the buffer refills itself from the ring
// block by block while it plays. The needed order is therefore open reader and source, attach the
// buffer, start the ring, start the buffer, and the reverse on the way down. Thread counts, events
// and status values show that refused starts, natural ends and underruns leave the expected state.
const StreamFile& ShortStream()
{
    static StreamFile s = MakeStream(0.6, 0); // shorter than a 5-block buffer
    return s;
}

// At 22050 Hz and 4 bytes a frame the loop region is 44100 - 17640 = 26460 frames, or 105840
// bytes. That exceeds a 5-block buffer (87040 bytes) but not an 8-block one (139264 bytes), and
// the tests use both sides of that limit.
const StreamFile& LoopStream()
{
    static StreamFile s = MakeStream(2.0, 17640); // loop region 1.2 s, longer than the buffer
    return s;
}

// The bytes a stream plays at `pos` when it goes back to the loop start at its end.
uint8_t StreamByte(const StreamFile& s, uint64_t pos)
{
    // For a stream of 176400 bytes with its loop at byte 70560, position 176400 maps to 70560, and
    // so does 282240, one region of 105840 bytes later. The loop start must lie before the end, or
    // the modulus would be zero. The factor 4 fits 16-bit stereo only.
    const uint64_t length = s.pcm.size();
    const uint64_t loop = uint64_t(s.loopStart) * 4u;
    if (pos >= length)
        pos = loop + (pos - length) % (length - loop);
    return s.pcm[pos];
}

// Counts what the buffer reports. The members are atomic because the events can arrive on another
// thread while the test waits and reads. The context pointer given to SetCallback must be the
// Events object itself.
struct Events {
    std::atomic<int> looped{0};
    std::atomic<int> passes{0};
    std::atomic<int> stops{0};
    static void Callback(uint32_t event, uint32_t value, void* context)
    {
        auto* e = static_cast<Events*>(context);
        // A loop shorter than the time between two looks is counted in the value.
        if (event == CSndStreamBuffer::EVENT_LOOPED)
            e->looped += static_cast<int>(value);
        if (event == CSndStreamBuffer::EVENT_PASS)
            e->passes += static_cast<int>(value);
        // For a state event the value is the new state and not a count, so each stop adds one.
        if (event == CSndStreamBuffer::EVENT_STATE && value == CSndStreamBuffer::STATE_STOPPED)
            ++e->stops;
    }
};

class SndStreamBufferTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        m_pSystem = CreateSystem(Desc());
        ASSERT_NE(m_pSystem, nullptr);
        m_pDs = m_pSystem->GetDirectSound();
        m_RingMemory.resize(0x20000);
        ASSERT_EQ(m_Ring.SetMemory(m_RingMemory.data(), 0x20000), S_OK);
    }
    // Takes the chain down from its consuming end: the buffer reads the ring, the ring's writer
    // decodes from the source, and the source reads through the reader. Closing an earlier link
    // first would pull data from under a running thread. This also runs after an ASSERT has ended
    // a test early, so it cannot assume how far the test got.
    void TearDown() override
    {
        m_Buffer.Detach();
        m_Ring.Stop();
        m_Source.Close();
        m_Reader.Close();
        // Null when SetUp stopped before fetching it. The reference is given back before the
        // system that supplied it is destroyed.
        if (m_pDs)
            m_pDs->Release();
        CSndSystem::Destroy(m_pSystem);
        SoundTest::TearDown();
    }
    // The source is a parameter so that a test can put its own source over the fixture's reader.
    // The reader keeps pointing into s.file, so the stream has to outlive the test body; the
    // streams used here are static for that reason.
    void Open(const StreamFile& s, CSndVorbisSource& source)
    {
        ASSERT_EQ(m_Reader.OpenMemory(s.file.data(), static_cast<uint32_t>(s.file.size())), SND_OK);
        ASSERT_EQ(source.Open(&m_Reader, 0), S_OK);
    }
    // The position within the stream, in frames. It goes back to the loop start with each pass, so
    // it is no running total.
    uint32_t Frames()
    {
        uint32_t frames = 0;
        m_Buffer.GetStatus(nullptr, nullptr, &frames, nullptr);
        return frames;
    }

    CSndSystem* m_pSystem = nullptr;
    IDirectSound8* m_pDs = nullptr;
    std::vector<uint8_t> m_RingMemory;
    CSndStreamRing m_Ring;
    CSndFileReader m_Reader;
    CSndVorbisSource m_Source;
    CSndStreamBuffer m_Buffer;
};

} // namespace

TEST_F(SndStreamBufferTest, RingHoldsTheDecodedStreamAndGoesBackToTheLoopStartAtTheEnd)
{
    const StreamFile& s = LoopStream();
    Open(s, m_Source);
    std::vector<uint8_t> small(1000);
    // One byte below the 0x20000 that SetUp had accepted. The vector holds 1000 bytes, so the size
    // must be refused before the memory is touched. These refusals leave the memory from SetUp in
    // place, and the start below works with it.
    EXPECT_EQ(m_Ring.SetMemory(small.data(), 0x1FFFF), E_INVALIDARG);
    EXPECT_EQ(m_Ring.SetMemory(nullptr, 0x20000), E_INVALIDARG);
    EXPECT_EQ(m_Ring.SetMemory(m_RingMemory.data(), 0x400001), E_INVALIDARG);
    // A start position equal to the frame count is already past the last frame, so it is refused.
    EXPECT_EQ(m_Ring.Start(&m_Source, s.frames, CSndStreamRing::UNIT_FRAMES, 0), E_INVALIDARG);
    EXPECT_EQ(m_Ring.Start(&m_Source, 0, 3, 0), E_INVALIDARG);

    // Start 500 ms in; read 3 x the stream length in odd chunks.
    ASSERT_EQ(m_Ring.Start(&m_Source, 500, CSndStreamRing::UNIT_MS, s.loopStart), S_OK);
    // 22050 frames a second x 0.5 s = 11025 frames.
    EXPECT_EQ(m_Ring.GetStartFrame(), 11025u);
    const uint64_t start = 11025u * 4u;
    std::vector<uint8_t> got;
    // 12000 bytes divide neither the stream nor the ring's 131072 bytes, so reads fall across the
    // loop seam and across the ring's own end.
    std::vector<uint8_t> chunk(12000);
    // A read gives the whole chunk or nothing, so a nonzero answer just means trying again after
    // the writer has had time. The loop ends after 45 chunks, 540000 bytes, by which time the
    // stream has passed its end four times.
    while (got.size() < 3 * s.pcm.size()) {
        if (m_Ring.Read(chunk.data(), static_cast<uint32_t>(chunk.size())) == 0)
            got.insert(got.end(), chunk.begin(), chunk.end());
        else
            Sleep(1);
    }
    size_t mismatches = 0;
    // Mismatches are counted and checked once, since a check per byte could print half a million
    // failures.
    for (size_t i = 0; i < got.size(); ++i)
        mismatches += got[i] != StreamByte(s, start + i);
    EXPECT_EQ(mismatches, 0u);
    // The writer tops the ring up after the last read.
    EXPECT_TRUE(WaitUntil([&] { return m_Ring.IsFull(); }));
    EXPECT_EQ(m_Ring.FillPermyriad(), 10000u);
    // The chunk holds just 12000 bytes, so this request also depends on the refusal coming before
    // any copy.
    EXPECT_EQ(m_Ring.Read(chunk.data(), 0x20001), 1) << "more than is buffered copies nothing";
    m_Ring.Stop();
    EXPECT_EQ(m_Ring.FillPermyriad(), 0u);
}

// The cases run one after another on the same started ring, so each begins where the previous read
// left the positions. What matters is the wait after each read: a writer that slept through a
// small read would leave the ring below full, and the wait would time out. The last case asks for
// one frame more than the capacity and must leave the ring full.
TEST_F(SndStreamBufferTest, EveryReadWakesTheWriterToTopTheRingUpAgain)
{
    const StreamFile& s = LoopStream();
    Open(s, m_Source);
    ASSERT_EQ(m_Ring.Start(&m_Source, 0, CSndStreamRing::UNIT_FRAMES, s.loopStart), S_OK);
    const uint32_t capacity = m_Ring.GetCapacity();
    std::vector<uint8_t> chunk(capacity + 4);

    struct Case {
        const char* what;
        uint32_t bytes;  // read from a full ring
        int result;
    };
    const Case cases[] = {
        {"a small read", 4000, 0},
        {"a quarter of the ring", capacity / 4, 0},
        {"two fifths of the ring", capacity / 5 * 2, 0},
        {"a small read again", 4000, 0},
        {"more than the ring holds", capacity + 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WaitUntil([&] { return m_Ring.IsFull(); }));
        ASSERT_EQ(m_Ring.Read(chunk.data(), c.bytes), c.result);
        EXPECT_TRUE(WaitUntil([&] { return m_Ring.IsFull(); }));
        EXPECT_EQ(m_Ring.FillPermyriad(), 10000u);
    }
    m_Ring.Stop();
}

// Decoding happens on the writer thread, so starting the ring succeeds and the failure shows up
// later in HasFailed. A buffer started on such a ring must refuse. The final thread count is taken
// with the buffer still attached, which shows that the refused start left no notification thread
// behind.
TEST_F(SndStreamBufferTest, ASourceThatYieldsNothingEndsTheWriterAndFailsTheStart)
{
    EmptySource empty;
    Open(LoopStream(), empty);
    const uint32_t threads = ThreadCount();
    ASSERT_EQ(m_Ring.Start(&empty, 0, CSndStreamRing::UNIT_FRAMES, 0), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return m_Ring.HasFailed(); }, 5000));
    ASSERT_EQ(m_Buffer.Attach(m_pDs, 5), S_OK);
    EXPECT_EQ(m_Buffer.Start(&m_Ring, 0, 0, false, 0x8068, GUID_NULL), E_FAIL);
    EXPECT_EQ(m_Buffer.GetState(), CSndStreamBuffer::STATE_STOPPED);
    // The source is a local of this test and TearDown runs after it has been destroyed, so the
    // ring has to let go of it here.
    m_Ring.Stop();
    EXPECT_EQ(ThreadCount(), threads);
    empty.Close();
}

// Each call fails for one reason, in the order in which a caller would meet them: no Attach yet, a
// bad block count, no DirectSound, no ring, and a ring that was never started. Counts of 4 and 21
// are refused, yet 0 is accepted.
TEST_F(SndStreamBufferTest, AttachChecksTheBlockCountAndStartChecksItsInputs)
{
    EXPECT_EQ(m_Buffer.Start(&m_Ring, 0, 0, false, 0x8068, GUID_NULL), CO_E_NOTINITIALIZED);
    EXPECT_EQ(m_Buffer.Attach(m_pDs, 4), E_INVALIDARG);
    EXPECT_EQ(m_Buffer.Attach(m_pDs, 21), E_INVALIDARG);
    EXPECT_EQ(m_Buffer.Attach(nullptr, 8), E_POINTER);
    ASSERT_EQ(m_Buffer.Attach(m_pDs, 0), S_OK);
    EXPECT_EQ(m_Buffer.Start(nullptr, 0, 0, false, 0x8068, GUID_NULL), E_INVALIDARG);
    EXPECT_EQ(m_Buffer.Start(&m_Ring, 0, 0, false, 0x8068, GUID_NULL), E_UNEXPECTED) << "ring without source";
}

TEST_F(SndStreamBufferTest, ALoopRegionShorterThanTheBufferIsRefusedWhenTheStreamLoops)
{
    // Counted and endless loops alike: the 0.6 s stream looped from its start in a 5-block
    // buffer (1 s), and the 1.2 s loop region of the 2 s stream in an 8-block buffer (1.6 s).
    // Without loops the same streams play (the tests below).
    struct SCase {
        const char* what;
        const StreamFile& stream;
        uint32_t blocks;
        int32_t loops;
    } cases[] = {
        {"three passes of a 0.6 s loop", ShortStream(), 5, 3},
        {"an endless 1.2 s loop region", LoopStream(), 8, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the ring starts, so the check at the end of the round covers the writer
        // thread as well as anything the refused start created.
        const uint32_t threads = ThreadCount();
        Open(c.stream, m_Source);
        ASSERT_EQ(m_Buffer.Attach(m_pDs, c.blocks), S_OK);
        ASSERT_EQ(m_Ring.Start(&m_Source, 0, CSndStreamRing::UNIT_FRAMES, c.stream.loopStart), S_OK);
        EXPECT_EQ(m_Buffer.Start(&m_Ring, 0, c.loops, false, 0x8068, GUID_NULL), E_UNEXPECTED);
        // Confirms that the case is what it claims to be: 52920 bytes against 87040, and 105840
        // against 139264. The buffer size is still readable after the refusal.
        EXPECT_LT(c.stream.pcm.size() - uint64_t(c.stream.loopStart) * 4u, m_Buffer.GetBufferSize());
        EXPECT_EQ(m_Buffer.GetState(), CSndStreamBuffer::STATE_STOPPED);
        // Each round opens the same members again, so it undoes its own work in the order that
        // TearDown uses.
        m_Buffer.Detach();
        m_Ring.Stop();
        m_Source.Close();
        m_Reader.Close();
        EXPECT_EQ(ThreadCount(), threads);
    }
}

TEST_F(SndStreamBufferTest, AStreamShorterThanTheBufferIsPaddedWithSilenceAndEndsAtTheStop)
{
    const StreamFile& s = ShortStream();
    Open(s, m_Source);
    Events events;
    m_Buffer.SetCallback(Events::Callback, &events);
    ASSERT_EQ(m_Buffer.Attach(m_pDs, 5), S_OK);
    ASSERT_EQ(m_Ring.Start(&m_Source, 0, CSndStreamRing::UNIT_FRAMES, 0), S_OK);
    // Starting paused fills the buffer without playing it, so the content can be examined before a
    // refill changes it.
    ASSERT_EQ(m_Buffer.Start(&m_Ring, 0, 0, true, 0x8068, GUID_NULL), S_OK);
    EXPECT_EQ(m_Buffer.GetState(), CSndStreamBuffer::STATE_PAUSED);
    // 200 ms at 22050 Hz stereo, in whole 256-frame spans: 17 x 1024 bytes.
    EXPECT_EQ(m_Buffer.GetBlockSize(), 17408u);
    // 200 ms is 4410 frames, rounded down to 17 spans or 4352 frames. Five blocks make 87040
    // bytes, just under one second, against 52920 bytes of stream.
    EXPECT_EQ(m_Buffer.GetBufferSize(), 5u * 17408u);
    EXPECT_EQ(m_Buffer.GetCapsFlags() & (DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLPAN),
              DWORD(DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY)) << "stereo streams have no pan control";

    m_Buffer.Inspect([&](IDirectSoundBuffer8* buffer, uint32_t, uint32_t, uint32_t pending) {
        // Pending counts stream bytes and leaves out the padding, which is how the end can be told
        // from the silence after it.
        EXPECT_EQ(pending, s.pcm.size());
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        // With the entire buffer locked from offset 0 the first region covers all of it. The
        // stream takes 52920 bytes, and the remaining 34120 must be zero, which is silence for
        // 16-bit samples.
        ASSERT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
        const uint8_t* b = static_cast<const uint8_t*>(p1);
        EXPECT_TRUE(std::equal(s.pcm.begin(), s.pcm.end(), b)) << "the whole stream";
        EXPECT_TRUE(std::all_of(b + s.pcm.size(), b + n1, [](uint8_t v) { return v == 0; })) << "then silence";
        buffer->Unlock(p1, n1, p2, n2);
    });

    ASSERT_EQ(m_Buffer.TogglePause(), S_OK);
    EXPECT_EQ(m_Buffer.GetState(), CSndStreamBuffer::STATE_PLAYING);
    ASSERT_TRUE(WaitUntil([&] { return m_Buffer.GetState() == CSndStreamBuffer::STATE_STOPPED; }));
    EXPECT_TRUE(m_Buffer.HasEnded());
    EXPECT_EQ(Frames(), s.frames) << "every frame played";
    EXPECT_EQ(events.looped.load(), 0);
    EXPECT_GE(events.stops.load(), 1);
}

TEST_F(SndStreamBufferTest, LoopCountTwoPlaysTheDataThenTheLoopRegionTwiceAndEnds)
{
    const StreamFile& s = LoopStream();
    Open(s, m_Source);
    Events events;
    m_Buffer.SetCallback(Events::Callback, &events);
    ASSERT_EQ(m_Buffer.Attach(m_pDs, 5), S_OK);
    ASSERT_EQ(m_Ring.Start(&m_Source, 0, CSndStreamRing::UNIT_FRAMES, s.loopStart), S_OK);
    ASSERT_EQ(m_Buffer.Start(&m_Ring, 0, 2, false, 0x8068, GUID_NULL), S_OK);
    int32_t loops = 0;
    m_Buffer.GetStatus(&loops, nullptr, nullptr, nullptr);
    EXPECT_EQ(loops, 2);
    ASSERT_TRUE(WaitUntil([&] { return m_Buffer.GetState() == CSndStreamBuffer::STATE_STOPPED; }, 30000));
    EXPECT_TRUE(m_Buffer.HasEnded());
    EXPECT_EQ(events.passes.load(), 2) << "two passes of the loop region began";
    EXPECT_EQ(events.looped.load(), 2) << "the play position went back twice";
    m_Buffer.GetStatus(&loops, nullptr, nullptr, nullptr);
    EXPECT_EQ(loops, 0);
    EXPECT_EQ(Frames(), s.frames);
}

TEST_F(SndStreamBufferTest, RefilledBlocksHoldTheDecodedStreamAndPauseKeepsThePlayCursor)
{
    const StreamFile& s = LoopStream();
    Open(s, m_Source);
    ASSERT_EQ(m_Buffer.Attach(m_pDs, 5), S_OK);
    ASSERT_EQ(m_Ring.Start(&m_Source, 0, CSndStreamRing::UNIT_FRAMES, s.loopStart), S_OK);
    ASSERT_EQ(m_Buffer.Start(&m_Ring, 0, -1, false, 0x8068, GUID_NULL), S_OK);
    const uint32_t block = m_Buffer.GetBlockSize();
    const uint32_t size = m_Buffer.GetBufferSize();
    // Two blocks played, 8704 frames, is enough for refills to have happened. The test holds
    // across a loop too, as the position then returns to 17640 and stays above that mark.
    ASSERT_TRUE(WaitUntil([&] { return Frames() * 4u >= 2u * block; }));
    // The level meter: the mean of |sample| / 32768 around the play cursor, about 0.18 for this tone.
    float level = 0;
    m_Buffer.GetStatus(nullptr, nullptr, nullptr, &level);
    EXPECT_GT(level, 0.05f);
    EXPECT_LT(level, 0.3f);
    ASSERT_EQ(m_Buffer.TogglePause(), S_OK);
    m_Buffer.GetStatus(nullptr, nullptr, nullptr, &level);
    EXPECT_EQ(level, 0.0f) << "no level while paused";
    EXPECT_EQ(m_Buffer.GetState(), CSndStreamBuffer::STATE_PAUSED);

    DWORD play1 = 0, write1 = 0;
    m_Buffer.Inspect([&](IDirectSoundBuffer8* buffer, uint32_t readPos, uint32_t writeCursor, uint32_t) {
        ASSERT_GT(readPos, size) << "blocks were refilled";
        buffer->GetCurrentPosition(&play1, &write1);
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        ASSERT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
        const uint8_t* b = static_cast<const uint8_t*>(p1);
        // The block at the write cursor holds stream bytes readPos - size onward, around the ring.
        size_t mismatches = 0;
        // The write cursor marks the oldest block, the next one to be replaced. After one refill
        // readPos is 104448 and the cursor 17408: the buffer then holds stream bytes 17408 to
        // 104447, with byte 87040 at offset 0. The modulus follows the buffer round, and
        // StreamByte follows the stream over its loop.
        for (uint32_t i = 0; i < size; ++i)
            mismatches += b[(writeCursor + i) % size] != StreamByte(s, uint64_t(readPos) - size + i);
        EXPECT_EQ(mismatches, 0u);
        buffer->Unlock(p1, n1, p2, n2);
    });
    // Longer than one 200 ms block, to give a cursor that had not stopped time to show it.
    Sleep(300);
    DWORD play2 = 0, write2 = 0;
    m_Buffer.Inspect([&](IDirectSoundBuffer8* buffer, uint32_t, uint32_t, uint32_t) {
        buffer->GetCurrentPosition(&play2, &write2);
    });
    EXPECT_EQ(play2, play1) << "paused: the play cursor stays";
    const uint32_t before = Frames();
    ASSERT_EQ(m_Buffer.TogglePause(), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return Frames() > before + 4352; })) << "resumed from there";
}

TEST_F(SndStreamBufferTest, AnUnderrunGivesASilentBlockAndPlaybackGoesOn)
{
    const StreamFile& s = LoopStream();
    GatedSource gated;
    Open(s, gated);
    ASSERT_EQ(m_Buffer.Attach(m_pDs, 5), S_OK);
    ASSERT_EQ(m_Ring.Start(&gated, 0, CSndStreamRing::UNIT_FRAMES, s.loopStart), S_OK);
    ASSERT_EQ(m_Buffer.Start(&m_Ring, 0, -1, false, 0x8068, GUID_NULL), S_OK);
    const uint32_t block = m_Buffer.GetBlockSize();
    gated.Hold();
    // The ring drains; then a refill finds less than a block and writes silence.
    ASSERT_TRUE(WaitUntil([&] { return m_Ring.Buffered() < block; }, 30000));
    bool silent = false;
    // Playback goes on between two looks, so the check is repeated until the silent block is the
    // latest one written.
    ASSERT_TRUE(WaitUntil([&] {
        m_Buffer.Inspect([&](IDirectSoundBuffer8* buffer, uint32_t, uint32_t writeCursor, uint32_t) {
            const uint32_t size = m_Buffer.GetBufferSize();
            // The block before the write cursor is the one filled last. Adding size first keeps
            // the unsigned subtraction from going below zero: a cursor of 0 gives 87040 - 17408 =
            // 69632.
            const uint32_t last = (writeCursor + size - block) % size;
            void* p1 = nullptr;
            void* p2 = nullptr;
            DWORD n1 = 0, n2 = 0;
            if (buffer && buffer->Lock(last, block, &p1, &n1, &p2, &n2, 0) == DS_OK) {
                const uint8_t* b = static_cast<const uint8_t*>(p1);
                silent = std::all_of(b, b + n1, [](uint8_t v) { return v == 0; });
                buffer->Unlock(p1, n1, p2, n2);
            }
        });
        return silent;
    }));
    EXPECT_EQ(m_Buffer.GetState(), CSndStreamBuffer::STATE_PLAYING);
    gated.Let();
    // Frames played, counted across the loop: the position goes back to the loop start at the
    // end, so a plain comparison with the position before would miss progress made over it.
    uint32_t last = Frames();
    uint32_t advanced = 0;
    EXPECT_TRUE(WaitUntil([&] {
        const uint32_t now = Frames();
        // Over the loop seam the two parts are added: from 44000 to 17740 the stream has advanced
        // (44100 - 44000) + (17740 - 17640) = 200 frames.
        advanced += now >= last ? now - last : (s.frames - last) + (now - s.loopStart);
        last = now;
        return advanced > 2 * 4352;
    }));
    EXPECT_EQ(m_Buffer.GetState(), CSndStreamBuffer::STATE_PLAYING);
    // Buffer, ring, source: the gated source is local, so the writer must have ended before it
    // goes, which is earlier than TearDown.
    m_Buffer.Stop();
    m_Ring.Stop();
    gated.Close();
}

// Four 16-bit channels make 8 bytes a frame, while the block stays at 4352 frames, so block bytes
// scale with the format. The stream is static because the fixture's reader still refers to its
// file when TearDown runs.
TEST_F(SndStreamBufferTest, AFourChannelStreamPlaysThroughTheExtensibleFormat)
{
    static const StreamFile s = MakeStream(0.6, 0, 4);
    Open(s, m_Source);
    ASSERT_EQ(m_Source.GetFormatRef().Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
    ASSERT_EQ(m_Buffer.Attach(m_pDs, 5), S_OK);
    ASSERT_EQ(m_Ring.Start(&m_Source, 0, CSndStreamRing::UNIT_FRAMES, 0), S_OK);
    ASSERT_EQ(m_Buffer.Start(&m_Ring, 0, 0, false, 0x8068, GUID_NULL), S_OK);
    EXPECT_EQ(m_Buffer.GetBlockSize(), 4352u * 8u) << "200 ms of four 16-bit channels";
    ASSERT_TRUE(WaitUntil([&] { return m_Buffer.GetState() == CSndStreamBuffer::STATE_STOPPED; }));
    EXPECT_TRUE(m_Buffer.HasEnded());
    EXPECT_EQ(Frames(), s.frames);
}

}  // namespace CALYXO_TEST_FILE
