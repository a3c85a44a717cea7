// The sound system on Wine's DirectSound, and through the device platform for drivers and
// losses this machine does not have.
#include "Client/3D_Engine/Sound/SndDevicePlatform.h"
#include "Client/3D_Engine/Sound/SndString.h"
#include "Client/3D_Engine/Sound/SndSystem.h"
#include "SoundFixtures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

namespace CALYXO_TEST_FILE {

using sound_test::SoundTest;

namespace {

// The real platform with chosen answers in place of the driver's.
class FakePlatform : public ISndDevicePlatform {
public:
    // Once m_hrCreate fails, the driver is not asked: the caller gets that code and a null device.
    // The count goes up first, so refused attempts are counted too.
    HRESULT CreateDevice(const GUID* pGuid, IDirectSound8** ppOut) override
    {
        ++m_nCreates;
        if (FAILED(m_hrCreate)) {
            *ppOut = nullptr;
            return m_hrCreate;
        }
        return ISndDevicePlatform::CreateDevice(pGuid, ppOut);
    }
    HRESULT GetCaps(IDirectSound8* pDs, DSCAPS* pCaps) override
    {
        const HRESULT hr = ISndDevicePlatform::GetCaps(pDs, pCaps);
        // Bits are added before they are removed, so a bit named in both masks ends up cleared.
        pCaps->dwFlags = (pCaps->dwFlags | m_nCapsSet) & ~m_nCapsClear;
        return hr;
    }
    HRESULT ReadDescription(const GUID& guid, uint32_t* pType, CSndString* pText) override
    {
        const HRESULT hr = ISndDevicePlatform::ReadDescription(guid, pType, pText);
        // Zero is a usable driver type, as the emulated cases need it, so a negative value means
        // "keep the driver's answer". The result code stays that of the real call.
        if (m_nDriverType >= 0)
            *pType = static_cast<uint32_t>(m_nDriverType);
        return hr;
    }
    HRESULT GetBufferStatus(IDirectSoundBuffer* pBuffer, DWORD* pStatus) override
    {
        // Counted before either outcome, so a test can compare two readings and tell whether a
        // service step asked for the status at all.
        ++m_nStatusCalls;
        const HRESULT hr = ISndDevicePlatform::GetBufferStatus(pBuffer, pStatus);
        // The real call has already run here, so *pStatus may be filled even though an error is
        // returned. The extra status bits are added only when no error is forced.
        if (FAILED(m_hrStatus))
            return m_hrStatus;
        *pStatus |= m_nStatusSet;
        return hr;
    }

    // With these defaults every call passes through to the real platform unchanged. The values are
    // read at each call, so a test may change them while a system is open.
    HRESULT m_hrCreate = S_OK;
    DWORD m_nCapsSet = 0;
    DWORD m_nCapsClear = 0;
    int m_nDriverType = -1;
    HRESULT m_hrStatus = S_OK;
    DWORD m_nStatusSet = 0;
    int m_nCreates = 0;
    int m_nStatusCalls = 0;
};

class SndSystemTest : public SoundTest {
protected:
    void TearDown() override
    {
        // The system has to go while its window, its memory block and COM still exist, so this
        // comes before the base class's TearDown. That one also takes m_Fake out of use before the
        // fixture and the fake in it are destroyed.
        if (m_pSystem)
            CSndSystem::Destroy(m_pSystem);
        SoundTest::TearDown();
    }
    CSndSystem* m_pSystem = nullptr;
    FakePlatform m_Fake;
};

// Reads the position DirectSound itself holds, not the copy the system answers from GetListener,
// so a test can tell a stored change from an applied one. The interface reference is given back
// before returning.
D3DVECTOR ListenerPosition(CSndSystem* system)
{
    IDirectSound3DListener* l = system->GetListenerInterface();
    D3DVECTOR v = {};
    l->GetPosition(&v);
    l->Release();
    return v;
}

} // namespace

TEST_F(SndSystemTest, CreateOpensWinesDeviceWithItsDescription)
{
    int result = 1;
    m_pSystem = CreateSystem(Desc(), &result);
    ASSERT_EQ(result, SND_OK);
    ASSERT_NE(m_pSystem, nullptr);
    EXPECT_EQ(m_pSystem->GetDeviceKind(), CSndSystem::KIND_VXD) << "Wine's property set answers driver type 1";
    char text[128];
    // The length leaves out the terminator. A null buffer of size 0 asks for the full length,
    // while a short buffer gets a cut text and its cut length: 3 bytes hold 2 characters and the
    // terminator, so 2 is returned.
    const uint32_t length = m_pSystem->GetDeviceDescription(text, sizeof(text));
    EXPECT_GT(length, 0u);
    EXPECT_EQ(length, std::strlen(text));
    EXPECT_EQ(m_pSystem->GetDeviceDescription(nullptr, 0), length);
    char tiny[3];
    EXPECT_EQ(m_pSystem->GetDeviceDescription(tiny, 3), 2u);
    EXPECT_EQ(std::strlen(tiny), 2u);
    EXPECT_EQ(m_pSystem->IsDefaultDevice(), 1);
    EXPECT_EQ(m_pSystem->GetKeepAliveBuffer(), nullptr);

    IDirectSound8* ds = m_pSystem->GetDirectSound();
    ASSERT_NE(ds, nullptr);
    ds->Release();

    // The same listener is read from both sides: the system's own copy keeps front z at -1,
    // DirectSound's interface holds 1, and top y is 1 in both.
    SND_LISTENER l;
    ASSERT_EQ(m_pSystem->GetListener(&l), SND_OK);
    EXPECT_EQ(l.vFront.z, -1.0f);
    EXPECT_EQ(l.vTop.y, 1.0f);
    EXPECT_EQ(l.fRolloffFactor, 1.0f);
    IDirectSound3DListener* li = m_pSystem->GetListenerInterface();
    D3DVECTOR front = {}, top = {};
    li->GetOrientation(&front, &top);
    li->Release();
    EXPECT_EQ(front.z, 1.0f) << "front (0, 0, -1) reaches DirectSound with z negated";
    EXPECT_EQ(top.y, 1.0f);
    EXPECT_EQ(m_pSystem->Service(), SND_OK);
}

TEST_F(SndSystemTest, CreateRefusesBadArgumentsAndLeavesNothingBehind)
{
    SND_SYSTEM_DESC d = Desc();
    std::vector<uint8_t> block(CSndSystem::GetRequiredSize(&d));
    // A non-null start value that is never followed: the null check further down can pass only if
    // a refused Create clears the caller's pointer.
    CSndSystem* system = reinterpret_cast<CSndSystem*>(1);
    EXPECT_EQ(CSndSystem::Create(nullptr, &d, block.data(), static_cast<uint32_t>(block.size())), SND_ERR_ARGUMENT);
    EXPECT_EQ(CSndSystem::Create(&system, &d, nullptr, 1 << 20), SND_ERR_ARGUMENT);
    EXPECT_EQ(system, nullptr);
    // One byte less than GetRequiredSize is refused, so that size is a strict minimum and not an
    // estimate.
    EXPECT_EQ(CSndSystem::Create(&system, &d, block.data(), static_cast<uint32_t>(block.size() - 1)),
              SND_ERR_ARGUMENT);
    // The block has its full size again, which leaves the algorithm number as the one bad
    // argument.
    d.n3DAlgorithm = 4;
    EXPECT_EQ(CSndSystem::Create(&system, &d, block.data(), static_cast<uint32_t>(block.size())), SND_ERR_ARGUMENT);
    EXPECT_EQ(system, nullptr);
    EXPECT_EQ(CSndSystem::Destroy(nullptr), nullptr);
}

TEST_F(SndSystemTest, DriverChecksAtOpening)
{
    struct Case {
        const char* name;
        DWORD capsSet, capsClear;
        uint32_t flags;
        int driverType;
        int result;
        uint32_t kind;
    };
    // Driver type -1 leaves the real type in place, so in the first two rows the missing
    // capability decides. The emulated rows differ in flag 0x100: without it the device is
    // refused, with it even the cleared 0xB0A bits do no harm. The kind of a refused row is not
    // compared, as there is no system to ask.
    const Case cases[] = {
        {"16-bit stereo secondary missing", 0, DSCAPS_SECONDARYSTEREO, 0, -1, SND_ERR_DEVICE, 0},
        {"16-bit primary missing", 0, DSCAPS_PRIMARY16BIT, 0, -1, SND_ERR_DEVICE, 0},
        {"emulated driver refused", DSCAPS_EMULDRIVER, 0, 0, 0, SND_ERR_DEVICE, 0},
        {"emulated driver accepted with 0x100", DSCAPS_EMULDRIVER, 0, 0x100, 0, SND_OK, CSndSystem::KIND_EMULATED},
        {"emulated caps need nothing else", DSCAPS_EMULDRIVER, 0xB0A, 0x100, 0, SND_OK, CSndSystem::KIND_EMULATED},
        {"unknown driver type", 0, 0, 0, 3, SND_ERR_DEVICE, 0},
    };
    // Has to be in place before CreateSystem, because the device is opened and checked inside
    // Create.
    SndSetDevicePlatform(&m_Fake);
    for (const Case& c : cases) {
        m_Fake.m_nCapsSet = c.capsSet;
        m_Fake.m_nCapsClear = c.capsClear;
        m_Fake.m_nDriverType = c.driverType;
        SND_SYSTEM_DESC d = Desc();
        d.nFlags = c.flags;
        int result = 1;
        CSndSystem* system = CreateSystem(d, &result);
        EXPECT_EQ(result, c.result) << c.name;
        if (system) {
            EXPECT_EQ(system->GetDeviceKind(), c.kind) << c.name;
            // The system lives in m_SystemBlock, which the next CreateSystem overwrites, so it
            // must be destroyed before the loop goes round.
            CSndSystem::Destroy(system);
        }
    }
    // FakePlatform now hands back no device at all, and the caller sees SND_ERR_DEVICE, not the
    // DirectSound code.
    m_Fake.m_hrCreate = DSERR_NODRIVER;
    m_Fake.m_nCapsSet = m_Fake.m_nCapsClear = 0;
    int result = 1;
    EXPECT_EQ(CreateSystem(Desc(), &result), nullptr);
    EXPECT_EQ(result, SND_ERR_DEVICE);
}

TEST_F(SndSystemTest, ChannelCountsChooseThePrimaryFormat)
{
    struct Case {
        uint16_t channels;
        int result;
        WORD tag;
        DWORD mask;
    };
    // The mask has one bit for each speaker, so its set bits match the channel count: 0x33 has
    // four, 0x37 five and 0x3F six. One and two channels use plain PCM, which has no mask; 3 and 7
    // are refused, so their tag and mask are not compared.
    const Case cases[] = {
        {1, SND_OK, WAVE_FORMAT_PCM, 0},          {2, SND_OK, WAVE_FORMAT_PCM, 0},
        {3, SND_ERR_DEVICE, 0, 0},                {4, SND_OK, WAVE_FORMAT_EXTENSIBLE, 0x33},
        {5, SND_OK, WAVE_FORMAT_EXTENSIBLE, 0x37}, {6, SND_OK, WAVE_FORMAT_EXTENSIBLE, 0x3F},
        {7, SND_ERR_DEVICE, 0, 0},
    };
    for (const Case& c : cases) {
        int result = 1;
        CSndSystem* system = CreateSystem(Desc(c.channels), &result);
        EXPECT_EQ(result, c.result) << c.channels << " channels";
        if (!system)
            continue;
        WAVEFORMATEXTENSIBLE f;
        system->GetPrimaryFormat(&f);
        EXPECT_EQ(f.Format.wFormatTag, c.tag) << c.channels;
        // A 16-bit sample takes 2 bytes: six channels make a 12-byte frame, and 48000 frames a
        // second give 576000 bytes.
        EXPECT_EQ(f.Format.nBlockAlign, c.channels * 2) << c.channels;
        EXPECT_EQ(f.Format.nAvgBytesPerSec, 48000u * c.channels * 2) << c.channels;
        if (c.tag == WAVE_FORMAT_EXTENSIBLE) {
            // 22 is the number of bytes WAVEFORMATEXTENSIBLE adds after WAVEFORMATEX. Those extra
            // fields are compared only for this tag, because a plain PCM format does not define
            // them.
            EXPECT_EQ(f.Format.cbSize, 22);
            EXPECT_EQ(f.dwChannelMask, c.mask) << c.channels;
            EXPECT_EQ(f.Samples.wValidBitsPerSample, 16);
        }
        CSndSystem::Destroy(system);
    }
}

TEST_F(SndSystemTest, WdmDeviceKeepsASilentBufferThatIsRestoredOrDropped)
{
    SndSetDevicePlatform(&m_Fake);
    // Set before the system is created, since the device kind is settled at opening. The unaltered
    // Wine device counts as VXD and has no keep-alive buffer.
    m_Fake.m_nDriverType = SND_DRIVER_WDM;
    m_pSystem = CreateSystem(Desc());
    ASSERT_NE(m_pSystem, nullptr);
    EXPECT_EQ(m_pSystem->GetDeviceKind(), CSndSystem::KIND_WDM);
    // Used without a Release, unlike the listener interface: the system keeps the buffer, so this
    // pointer must not be used once the system has dropped it.
    IDirectSoundBuffer* keep = m_pSystem->GetKeepAliveBuffer();
    ASSERT_NE(keep, nullptr);
    DWORD status = 0;
    keep->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_LOOPING);
    DSBCAPS caps = {};
    caps.dwSize = sizeof(caps);
    keep->GetCaps(&caps);
    // 48000 frames of 4 bytes are 192000 bytes a second, and a quarter of that is 48000 bytes.
    EXPECT_EQ(caps.dwBufferBytes, 48000u * 4u / 4u) << "a quarter second in the primary format";

    // Scribble on it, report it lost: the service step restores it and fills it with silence.
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(keep->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    // The buffer is silent already, so without this pattern a service step that did nothing would
    // pass the silence check.
    std::memset(p1, 0x55, n1);
    keep->Unlock(p1, n1, p2, n2);
    m_Fake.m_nStatusSet = DSBSTATUS_BUFFERLOST;
    EXPECT_EQ(m_pSystem->Service(), SND_OK);
    // The same pointer shows that the buffer was restored in place and not replaced by a new one.
    EXPECT_EQ(m_pSystem->GetKeepAliveBuffer(), keep);
    ASSERT_EQ(keep->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    bool silent = true;
    for (DWORD i = 0; i < n1; ++i)
        silent = silent && static_cast<uint8_t*>(p1)[i] == 0;
    keep->Unlock(p1, n1, p2, n2);
    EXPECT_TRUE(silent);

    // A status call that itself answers "lost" drops the buffer for good.
    m_Fake.m_nStatusSet = 0;
    // Here the call itself fails, whereas above it succeeded and carried the lost flag in the
    // status; the two lead to different outcomes.
    m_Fake.m_hrStatus = DSERR_BUFFERLOST;
    EXPECT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(m_pSystem->GetKeepAliveBuffer(), nullptr);
    // Read after the drop: an unchanged count shows that later steps no longer ask for the status
    // of a buffer that is gone.
    const int calls = m_Fake.m_nStatusCalls;
    EXPECT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(m_Fake.m_nStatusCalls, calls);
}

TEST_F(SndSystemTest, ListenerChangesReachDirectSoundOnceAtTheNextServiceStep)
{
    m_pSystem = CreateSystem(Desc());
    ASSERT_NE(m_pSystem, nullptr);
    // Everything else stays zero, even the distance factor, which would be refused if its flag
    // were given. Only the fields named in the mask count.
    SND_LISTENER l = {};
    l.vPosition = SND_VECTOR{1.0f, 2.0f, 3.0f, 0.0f};
    l.fRolloffFactor = 2.0f;
    ASSERT_EQ(m_pSystem->SetListener(&l, SND_LISTENER_POSITION | SND_LISTENER_ROLLOFF), SND_OK);
    D3DVECTOR p = ListenerPosition(m_pSystem);
    EXPECT_EQ(p.x, 0.0f) << "nothing before the service step";

    // Service passes the stored change on. X and y go through as they are and z changes sign, so
    // (1, 2, 3) arrives as (1, 2, -3).
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    p = ListenerPosition(m_pSystem);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.z, -3.0f);
    IDirectSound3DListener* li = m_pSystem->GetListenerInterface();
    float rolloff = 0;
    li->GetRolloffFactor(&rolloff);
    EXPECT_EQ(rolloff, 2.0f);

    // Applied once: a later step without changes leaves DirectSound's own value alone.
    li->SetPosition(9.0f, 9.0f, 9.0f, DS3D_IMMEDIATE);
    li->Release();
    ASSERT_EQ(m_pSystem->Service(), SND_OK);
    EXPECT_EQ(ListenerPosition(m_pSystem).x, 9.0f);
}

TEST_F(SndSystemTest, ListenerChecksRefuseWithoutChangingAnything)
{
    m_pSystem = CreateSystem(Desc());
    ASSERT_NE(m_pSystem, nullptr);
    SND_LISTENER before;
    m_pSystem->GetListener(&before);
    SND_LISTENER l = before;
    l.vPosition.x = 5.0f;
    // An empty mask is accepted but takes nothing over, so the 5 in x is not stored.
    EXPECT_EQ(m_pSystem->SetListener(&l, 0), SND_OK);
    l.fRolloffFactor = 10.5f;
    // The position is valid, but 10.5 lies above DirectSound's rolloff limit of 10. One bad field
    // refuses the whole call, so the position is not stored either, as the comparison with the
    // earlier state shows.
    EXPECT_EQ(m_pSystem->SetListener(&l, SND_LISTENER_POSITION | SND_LISTENER_ROLLOFF), SND_ERR_ARGUMENT);
    l.fRolloffFactor = 1.0f;
    l.fDopplerFactor = -0.1f;
    EXPECT_EQ(m_pSystem->SetListener(&l, SND_LISTENER_DOPPLER), SND_ERR_ARGUMENT);
    l.fDistanceFactor = 0.0f;
    EXPECT_EQ(m_pSystem->SetListener(&l, SND_LISTENER_DISTANCE), SND_ERR_ARGUMENT);
    l.fDistanceFactor = FLT_MIN;
    // Zero is refused, yet the smallest normal positive float is accepted. The bad Doppler factor
    // is still in the structure and does not matter, because the mask leaves it out.
    EXPECT_EQ(m_pSystem->SetListener(&l, SND_LISTENER_DISTANCE), SND_OK);
    SND_LISTENER after;
    m_pSystem->GetListener(&after);
    EXPECT_EQ(after.vPosition.x, before.vPosition.x);
    EXPECT_EQ(after.fDistanceFactor, FLT_MIN);

    EXPECT_EQ(m_pSystem->Set3DAlgorithm(2), SND_OK);
    EXPECT_EQ(m_pSystem->Set3DAlgorithm(4), SND_ERR_ARGUMENT);
    const GUID hrtfFull = {0xC2413340, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
    EXPECT_TRUE(IsEqualGUID(m_pSystem->Get3DAlgorithm(), hrtfFull)) << "the previous algorithm stays";
}

}  // namespace CALYXO_TEST_FILE
